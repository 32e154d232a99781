#pragma once

#include <array>

#include <QCoroTask>

#include "widgets.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

namespace q3l {

class CommandHost;
struct IoConfig;

// The "DI/DO" page: input/output configuration and the live input/output test.
class DidoPage : public Page
{
    Q_OBJECT
public:
    using Row = std::array<QCheckBox *, 16>;

    explicit DidoPage(CommandHost &host, QWidget *parent = nullptr);

    QCoro::Task<> btnSetDIDONoNcClick();
    QCoro::Task<> btnGetDIDONoNcClick();
    // "DI", "DO", "LINK", "Toggle": clear the whole row when its first box is checked, else
    // check it all. No command.
    void btnDINONCClick();
    void btnDONONCClick();
    void btnDIDOLinkClick();
    void btnDoToggleClick();
    QCoro::Task<> btnSetDOClick();
    // Starts the input/output test loop, or asks the running one to stop.
    QCoro::Task<> btnTestDIDOClick();

    // The test loop runs (until its final wrapper has closed the link).
    bool testActive() const { return m_testActive; }
    void retranslate() override;

private:
    void buildNoNc(QWidget *parent);
    void buildTest(QWidget *parent);
    void showIoConfig(const IoConfig &config);
    void paintLamps(quint16 inputs);
    // Disables (or enables again) what could start other traffic while the test runs.
    void lockForTest(bool locked);
    void showTestCaption();

    CommandHost &m_host;
    QGroupBox *gbDIDONoNc = nullptr;
    QComboBox *cmbDIMode = nullptr;
    QComboBox *cmbDOMode = nullptr;
    QCheckBox *chkDI1DoAll = nullptr;
    QCheckBox *chkDI2DoLink = nullptr;
    Row chkDI {};
    Row chkDON {};
    Row chkLINK {};

    QGroupBox *gbDIDOTest = nullptr;
    std::array<ShapeIndicator *, 16> shDI {};
    Row chkDO {};
    QPushButton *btnSetDO = nullptr;
    QPushButton *btnTestDIDO = nullptr;
    QLineEdit *edAutoDelay = nullptr;
    QCheckBox *chkDoDemo = nullptr;
    QCheckBox *chkDoInv = nullptr;

    // The run flag, cleared by a second press; the loop ends at its next check.
    bool m_testRunning = false;
    // From the start press to the end of the final wrapper.
    bool m_testActive = false;
};

} // namespace q3l
