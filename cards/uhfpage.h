#pragma once

#include "widgets.h"

namespace q3l {

class CommandHost;

// The "UHF" page.
class UhfPage : public Page
{
    Q_OBJECT
public:
    explicit UhfPage(CommandHost &host, QWidget *parent = nullptr);

private:
    CommandHost &m_host;
};

} // namespace q3l
