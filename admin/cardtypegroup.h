#pragma once

#include <QGroupBox>

namespace q3l {

class CommandHost;

// The "Card type" group of the Action page: which card families the reader reads.
class CardTypeGroup : public QGroupBox
{
    Q_OBJECT
public:
    explicit CardTypeGroup(CommandHost &host, QWidget *parent = nullptr);

private:
    CommandHost &m_host;
};

} // namespace q3l
