#pragma once

#include "widgets.h"

namespace q3l {

class CommandHost;

// The "WIEGAND" page: the second Wiegand channel's ID and its polling test.
class WiegandPage : public Page
{
    Q_OBJECT
public:
    explicit WiegandPage(CommandHost &host, QWidget *parent = nullptr);

private:
    CommandHost &m_host;
};

} // namespace q3l
