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
    // autoSendGroup and displaySetGroup: groups of other parts of the tool shown on this page.
    CommonPage(CommandHost &host, QWidget *autoSendGroup, QWidget *displaySetGroup, QWidget *parent = nullptr);

private:
    CommandHost &m_host;
};

} // namespace q3l
