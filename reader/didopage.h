#pragma once

#include "widgets.h"

namespace q3l {

class CommandHost;

// The "DI/DO" page: input/output configuration and the live input/output test.
class DidoPage : public Page
{
    Q_OBJECT
public:
    explicit DidoPage(CommandHost &host, QWidget *parent = nullptr);

private:
    CommandHost &m_host;
};

} // namespace q3l
