#pragma once

#include <QGroupBox>

namespace q3l {

class CommandHost;

// The "Auto send" group of the Common page: what the reader sends by itself when a card is read.
class AutoSendGroup : public QGroupBox
{
    Q_OBJECT
public:
    explicit AutoSendGroup(CommandHost &host, QWidget *parent = nullptr);

private:
    CommandHost &m_host;
};

} // namespace q3l
