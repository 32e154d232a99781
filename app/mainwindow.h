/*
 * Declares the main window, which owns the settings, the sound, the link, the transaction run over
 * that link, the device identity, the output counters and the traffic recorder, and hands them to
 * the function pages through its CommandHost overrides. Pages run commands through the host and
 * report back through CommandSucceeded, CommandFailed, RefuseInput or RefuseCommand. BeginCommand,
 * ReopenLink and btnConnectClick are coroutines. SetBusy and isBusy mark a command in progress,
 * which outside callers such as the upload bench poll until it clears. WindowOptions is given once
 * at construction and picks the settings file, mutes sound and may carry a LinkOverride for the
 * run.
 */
#pragma once

#include <QElapsedTimer>
#include <QMainWindow>

#include <optional>

#include <QCoroTask>

#include "appsettings.h"
#include "beeper.h"
#include "commandhost.h"
#include "trafficrecorder.h"
#include "transaction.h"
#include "transport.h"

// The widgets and pages are held only through pointers, so incomplete types are enough here and
// their headers stay out of every file that includes this one.
class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabWidget;
class QTimer;

namespace q3l {

class CommandPage;
class CommonPage;
class FirmwarePage;
class ReaderPage;
class ScanDialog;
class ShapeIndicator;
class TrafficPanel;
struct ScanHit;

// Link settings for one run (from the command line): shown in the link controls in place of
// the stored ones, and stored only as every setting is, after a connect identified a reader.
struct LinkOverride {
    bool useTcp = false;
    QString comPortName;
    QString comBaudRate; // empty: as stored
    QString netIp;
    QString netPort;
};

struct WindowOptions {
    QString settingsPath; // empty: the standard settings location
    bool muted = false; // no sound (tests, headless runs)
    // When absent, the link controls show the stored settings.
    std::optional<LinkOverride> link;
};

// The main window: link settings, status panel, identity panels, the function pages and the
// command wrappers every page runs its commands through.
class TfrmModule : public QMainWindow, public CommandHost
{
    Q_OBJECT
public:
    // A default WindowOptions means the standard settings location, sound on and the stored link
    // settings.
    explicit TfrmModule(const WindowOptions &options = {}, QWidget *parent = nullptr);
    ~TfrmModule() override;

    // CommandHost
    QCoro::Task<bool> BeginCommand() override;
    void ReportOpenError() override;
    void CommandSucceeded(const QString &text = QString()) override;
    void CommandFailed() override;
    void RefuseInput(const FieldError &error) override;
    void RefuseCommand(const QString &message) override;
    void HoldLink() override;
    bool LinkHeld() const override { return m_linkHeld; }
    bool RefuseIfLinkHeld() override;
    bool CloseRequested() const override { return m_closePending; }
    Transaction &transaction() override { return m_transaction; }
    QString Text(int id) const override;
    int LanguageIndex() const override { return m_settings.LanguageIndex; }
    DeviceIdentity &identity() override { return m_identity; }
    OutputCounters &counters() override { return m_counters; }
    QObject *control(const QString &name) const override;
    using CommandHost::control;
    ReaderCodePage readerCodePage() const override;
    QString storedSetting(const QString &key, const QString &fallback) const override;
    void Panel1DblClick() override;
    // The settings are taken by value because a coroutine that suspends could otherwise be left
    // holding a reference to a string that its caller has already destroyed.
    QCoro::Task<bool> ReopenLink(QString lineSettings) override;
    void SaveFirmwareFileSetting(const QString &fileName) override;

    void SetBusy(bool busy);
    // Outside callers poll this to learn when a command has ended; bench_upload clicks a button
    // and waits until it turns false.
    bool isBusy() const { return m_busy; }
    void FormShow();
    void ApplyLanguageFont();
    void setLanguage(int index);
    void SaveLinkSettings();
    void LoadPortList();

    // The returned task is not awaited by a button click, so callers learn when it has finished
    // only through isBusy.
    QCoro::Task<> btnConnectClick();
    CommandPage *commandPage() const { return m_commandPage; }
    void btnSpeedChangeClick();
    void mnuCommandClick();
    // The bus scan of the active port page; a reader picked there is connected to.
    void btnScanClick();
    ScanDialog *scanDialog() const { return m_scanDialog; }
    TrafficRecorder &traffic() { return m_traffic; }
    TrafficPanel *trafficPanel() const { return m_trafficPanel; }

    AppSettings &settings() { return m_settings; }
    Beeper &beeper() { return m_beeper; }
    bool UseTcp() const { return m_useTcp; }
    QString statusText() const;
    QColor indicatorColor() const;
    // Returns a copy of the transaction's ErrorDetail as it stands at the time of the call.
    QString ErrorDetail() const { return m_transaction.ErrorDetail; }
    bool linkOpen() const { return m_link.isOpen(); }

signals:
    void statusChanged(const QString &text);

public:
    static constexpr int kClientWidth = 751;
    static constexpr int kClientHeight = 611;

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void FormCreate();
    void buildMenu();
    void buildTop(QWidget *parent);
    void buildPages();
    void setStatus(const QString &text);
    void applyCaption(QObject *control, const QString &caption);
    void applyVisibility(quint16 modelCode);
    void finishCommand();
    void trafficChanged();
    void showTraffic();
    void applyWindowSize();
    void takeLinkControls();
    LinkSettings linkControls() const;
    QString linkName() const;
    void connectToFound(const ScanHit &hit);

    AppSettings m_settings;
    Beeper m_beeper;
    // Transaction is built on a Link pointer, as the benches do with Transaction t(&link);
    // m_transaction is declared after m_link, so it is constructed after the link and destroyed
    // before it.
    Link m_link;
    Transaction m_transaction;
    DeviceIdentity m_identity;
    OutputCounters m_counters;
    // The recorder attaches to a transaction, as in bench_roundtrip; declared after m_transaction,
    // it is destroyed first.
    TrafficRecorder m_traffic;
    bool m_useTcp = false;
    bool m_busy = false;
    bool m_linkHeld = false;
    bool m_refusedWhileHeld = false;
    bool m_closePending = false;
    bool m_shownOnce = false;
    int m_commandTag = 0;
    int m_busyTag = 0;
    std::optional<FieldError> m_refusal;
    std::optional<LinkOverride> m_linkOverride;
    OpenFailure m_openFailure;

    QAction *mnuEnglish = nullptr;
    QAction *mnuSimplified = nullptr;
    QAction *mnuTraditional = nullptr;
    QAction *mnuCommand = nullptr;
    QAction *mnuExit = nullptr;
    QMenu *mnuFile = nullptr;
    QMenu *mnuLanguage = nullptr;
    QMenu *mnuView = nullptr;
    QAction *mnuScan = nullptr;
    QPushButton *btnScan = nullptr;

    QLabel *pnMsg = nullptr;
    ShapeIndicator *shComm = nullptr;
    QLabel *pnComm = nullptr;
    // These controls are looked up by object name equal to the member name (pcPort, tsCom, tsNet,
    // cmbPort, cmbBaudrate, edIP, edPort, btnConnect) in bench_upload, so renaming an object name
    // breaks it.
    QTabWidget *pcPort = nullptr;
    QWidget *tsCom = nullptr;
    QWidget *tsNet = nullptr;
    QComboBox *cmbPort = nullptr;
    QComboBox *cmbBaudrate = nullptr;
    QLineEdit *edIP = nullptr;
    QLineEdit *edPort = nullptr;
    QPushButton *btnConnect = nullptr;
    QLabel *pnVER = nullptr;
    QLabel *pnModel = nullptr;
    QLabel *pnPidCid = nullptr;
    QTabWidget *pcMain = nullptr;
    QGroupBox *gbTXRX = nullptr;
    QLineEdit *edCmdTX = nullptr;
    QLineEdit *edCmdRX = nullptr;
    QTimer *tmrBusy = nullptr;
    QTimer *tmrTraffic = nullptr;
    QString m_pendingTx;
    QString m_pendingRx;
    bool m_trafficPending = false;
    QElapsedTimer m_trafficShown;
    // The interval is a qint64 in milliseconds, the type and unit of QElapsedTimer::elapsed, so it
    // compares directly with m_trafficShown.
    static constexpr qint64 kTrafficIntervalMs = 50;

    CommonPage *m_commonPage = nullptr;
    ReaderPage *m_readerPage = nullptr;
    FirmwarePage *m_firmwarePage = nullptr;
    CommandPage *m_commandPage = nullptr;
    TrafficPanel *m_trafficPanel = nullptr;
    ScanDialog *m_scanDialog = nullptr;
};

} // namespace q3l
