#pragma once

#include <array>

#include <QCoroTask>

#include "widgets.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace q3l {

class CommandHost;
struct WieChannel2;

// The "WIEGAND" page: the second Wiegand channel's ID and its polling test.
class WiegandPage : public Page
{
    Q_OBJECT
public:
    explicit WiegandPage(CommandHost &host, QWidget *parent = nullptr);
    void retranslate() override;

    QCoro::Task<> btnWieIDClick();
    QCoro::Task<> btnWieGetIDClick();
    // Starts the polling test, or asks a running one to stop after its pass in progress.
    QCoro::Task<> btnWieCardClick();
    bool testRunning() const { return m_testRunning; }

private:
    void buildChannel2(QWidget *parent);
    void buildPollingTest(QWidget *parent);
    QCoro::Task<> exchangeChannel2(QByteArray payload);
    void showChannel2(const WieChannel2 &channel);
    void setLinkControlsEnabled(bool enabled);
    void paintPanels(const QColor &color);
    quint16 outputMask() const;

    CommandHost &m_host;
    QGroupBox *gbWieID = nullptr;
    QLineEdit *edWieId2 = nullptr;
    QLabel *pnWieSn2 = nullptr;
    QPushButton *btnWieCard = nullptr;
    std::array<QLabel *, 4> pnWieCard {};
    std::array<QCheckBox *, 4> chkWieDo {};
    QCheckBox *chkWieDoTest = nullptr;
    QLineEdit *edWieTestDelay = nullptr;
    // The test's run flag: cleared by a second press, checked once per pass.
    bool m_testRunning = false;
};

} // namespace q3l
