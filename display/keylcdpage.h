#pragma once

#include "widgets.h"

namespace q3l {

class CommandHost;

// The "KEY/LCD" page: keypad, clock and display settings.
class KeyLcdPage : public Page
{
    Q_OBJECT
public:
    explicit KeyLcdPage(CommandHost &host, QWidget *parent = nullptr);

private:
    CommandHost &m_host;
};

} // namespace q3l
