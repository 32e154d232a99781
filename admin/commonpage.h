#pragma once

#include "widgets.h"

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

namespace q3l {

class CommandHost;

// The "Common" page: device ID, device name, serial number and PID/CID, display language.
class CommonPage : public Page
{
    Q_OBJECT
public:
    CommonPage(CommandHost &host, QWidget *parent = nullptr);

private:
    CommandHost &m_host;
};

} // namespace q3l
