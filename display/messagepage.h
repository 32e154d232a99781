#pragma once

#include "widgets.h"

namespace q3l {

class CommandHost;

// The "Message" page: titles, messages, display actions and status texts.
class MessagePage : public Page
{
    Q_OBJECT
public:
    explicit MessagePage(CommandHost &host, QWidget *parent = nullptr);

private:
    CommandHost &m_host;
};

} // namespace q3l
