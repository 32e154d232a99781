#pragma once

#include "widgets.h"

namespace q3l {

class CommandHost;

// The "SID Card" page: copies of the card-key groups and of the DI/DO test.
class SidCardPage : public Page
{
    Q_OBJECT
public:
    // didoTestGroup: the copy of the DI/DO test group shown on this page.
    SidCardPage(CommandHost &host, QWidget *didoTestGroup, QWidget *parent = nullptr);

private:
    CommandHost &m_host;
};

} // namespace q3l
