#pragma once

#include "widgets.h"

namespace q3l {

class CommandHost;

// The "ELEVATOR" page: elevator call frames, sent as a test or stored as the call mode.
class ElevatorPage : public Page
{
    Q_OBJECT
public:
    explicit ElevatorPage(CommandHost &host, QWidget *parent = nullptr);

private:
    CommandHost &m_host;
};

} // namespace q3l
