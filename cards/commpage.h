#pragma once

#include "widgets.h"

namespace q3l {

class CommandHost;

// The "COMM" page: the reader's communication key and its second serial port.
class CommPage : public Page
{
    Q_OBJECT
public:
    explicit CommPage(CommandHost &host, QWidget *parent = nullptr);

private:
    CommandHost &m_host;
};

} // namespace q3l
