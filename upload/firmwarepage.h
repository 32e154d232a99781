#pragma once

#include "widgets.h"

class QCheckBox;

namespace q3l {

class CommandHost;

// The "Firmware upgrade" page: firmware, ISP and font upload.
class FirmwarePage : public Page
{
    Q_OBJECT
public:
    explicit FirmwarePage(CommandHost &host, QWidget *parent = nullptr);

    // The firmware file name kept in the settings, shown at start.
    void showFirmwareFileName(const QString &name);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    CommandHost &m_host;
};

} // namespace q3l
