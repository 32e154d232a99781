#pragma once

#include <QGroupBox>

namespace q3l {

class CommandHost;

// The "Display language" group of the Common page: one click sets up a reader's display for a language.
class DisplaySetGroup : public QGroupBox
{
    Q_OBJECT
public:
    explicit DisplaySetGroup(CommandHost &host, QWidget *parent = nullptr);

private:
    CommandHost &m_host;
};

} // namespace q3l
