/*
 * Builds and runs the reader tool's main window: a link panel for a serial or TCP link, status and
 * identity panels, a tab widget of pages that use the window as their command host, an optional
 * TX/RX strip and a traffic dock. A command runs in a fixed order. BeginCommand clears the last
 * failure, shows busy, takes addressing from the command page and the active link controls, and
 * opens the link. The caller then sends frames through m_transaction and ends with
 * CommandSucceeded, CommandFailed or ReportOpenError, which call finishCommand to make the window
 * usable again. HoldLink lets a long operation keep the link while other commands are refused.
 * Texts are looked up by id in the current language, and FormShow applies them again.
 */
#include "mainwindow.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "autosendgroup.h"
#include "cardtypegroup.h"
#include "commandpage.h"
#include "commonpage.h"
#include "commpage.h"
#include "didocopygroup.h"
#include "didopage.h"
#include "displaysetgroup.h"
#include "elevatorpage.h"
#include "exciterpage.h"
#include "firmwarepage.h"
#include "identity.h"
#include "keylcdpage.h"
#include "linktexts.h"
#include "m1page.h"
#include "messagepage.h"
#include "monitortexts.h"
#include "nfcphonepage.h"
#include "ntagpage.h"
#include "readerpage.h"
#include "scandialog.h"
#include "scantexts.h"
#include "sidcardpage.h"
#include "texttable.h"
#include "trafficpanel.h"
#include "uhfpage.h"
#include "widgets.h"
#include "wiegandpage.h"

namespace q3l {

namespace {

// Red marks a failure or a refused command and yellow marks success. The busy timer switches
// between the two.
const QColor kIndicatorRed(0xFF, 0x00, 0x00);
const QColor kIndicatorYellow(0xFF, 0xFF, 0x00);
// The height the TX/RX strip adds to the window is 725 - 660 = 65 pixels. The group box is 4 less,
// which leaves room for the layout's 4-pixel spacing.
constexpr int kCommandExtraHeight = 725 - 660;
// applyWindowSize adds this height while the traffic panel is docked. The panel's minimum height
// is set to the same value so the two agree.
constexpr int kTrafficDockHeight = 240;

} // namespace

// The transaction is built on the link, so m_link must be declared before m_transaction in the
// class. Link settings given in options override the stored ones in FormCreate.
TfrmModule::TfrmModule(const WindowOptions &options, QWidget *parent)
    : QMainWindow(parent)
    , m_settings(options.settingsPath)
    , m_link(this)
    , m_transaction(&m_link)
    , m_linkOverride(options.link)
{
    setObjectName(QStringLiteral("frmModule"));
    m_beeper.setMuted(options.muted);
    // This is a callback and not a stored string, so the CRC error text comes in the language that
    // is current when the error occurs.
    m_transaction.crcErrorText = [this] { return Text(97); };
    setWindowTitle(QStringLiteral("Q3L Tools"));
    // The window has no maximize button because applyWindowSize always fixes its size.
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);

    // The menu must exist before the traffic dock is made, because the dock's toggle action is
    // inserted into mnuView ahead of mnuScan.
    buildMenu();
    auto *central = new QWidget(this);
    central->setObjectName(QStringLiteral("pnMain"));
    setCentralWidget(central);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);
    // buildTop reaches the central layout through parent->layout(), so that layout must already be
    // set. The port row goes above the pages.
    buildTop(central);
    buildPages();
    layout->addWidget(pcMain, 1);

    gbTXRX = new QGroupBox(central);
    gbTXRX->setObjectName(QStringLiteral("gbTXRX"));
    auto *traffic = new QGridLayout(gbTXRX);
    traffic->setContentsMargins(4, 2, 4, 2);
    edCmdTX = new QLineEdit(gbTXRX);
    edCmdTX->setObjectName(QStringLiteral("edCmdTX"));
    edCmdRX = new QLineEdit(gbTXRX);
    edCmdRX->setObjectName(QStringLiteral("edCmdRX"));
    for (QLineEdit *edit : { edCmdTX, edCmdRX }) {
        edit->setReadOnly(true);
        QPalette palette = edit->palette();
        palette.setColor(QPalette::Base, kSkyBlue);
        edit->setPalette(palette);
    }
    traffic->addWidget(new QLabel(QStringLiteral("TX :"), gbTXRX), 0, 0);
    traffic->addWidget(edCmdTX, 0, 1);
    traffic->addWidget(new QLabel(QStringLiteral("RX :"), gbTXRX), 1, 0);
    traffic->addWidget(edCmdRX, 1, 1);
    gbTXRX->setFixedHeight(kCommandExtraHeight - 4);
    // The strip stays hidden until File -> Command switches it on in mnuCommandClick.
    gbTXRX->setVisible(false);
    layout->addWidget(gbTXRX);
    // The traffic fields show the last frames at once, but during a run of many commands (an
    // upload sends hundreds a second) at most every kTrafficIntervalMs: laying out the texts
    // after every frame would cost the line more than the frames themselves.
    tmrTraffic = new QTimer(this);
    // The timer is single-shot: trafficChanged starts it for the time left in the current
    // interval.
    tmrTraffic->setSingleShot(true);
    connect(tmrTraffic, &QTimer::timeout, this, &TfrmModule::showTraffic);
    // Each new frame text only replaces the pending one, and trafficChanged decides whether to
    // show it now or later.
    connect(&m_transaction, &Transaction::txTextChanged, this, [this](const QString &text) {
        m_pendingTx = text;
        trafficChanged();
    });
    connect(&m_transaction, &Transaction::rxTextChanged, this, [this](const QString &text) {
        m_pendingRx = text;
        trafficChanged();
    });

    // The traffic monitor records from the start; its panel opens from View -> Traffic, below
    // the pages (the window grows by its height) or detached.
    m_traffic.attach(m_transaction, [this] { return linkName(); });
    // The panel starts hidden. Its own toggle action serves as the View menu entry, so the menu
    // check mark and the panel's visibility stay in step.
    m_trafficPanel = new TrafficPanel(m_traffic, this);
    m_trafficPanel->setMinimumHeight(kTrafficDockHeight);
    addDockWidget(Qt::BottomDockWidgetArea, m_trafficPanel);
    m_trafficPanel->hide();
    QAction *mnuTraffic = m_trafficPanel->toggleViewAction();
    mnuTraffic->setObjectName(QStringLiteral("mnuTraffic"));
    mnuView->insertAction(mnuScan, mnuTraffic);
    // Showing or hiding the dock resizes the window, because the docked panel's height is part of
    // the fixed window height.
    connect(m_trafficPanel, &QDockWidget::visibilityChanged, this, [this] { applyWindowSize(); });
    connect(m_trafficPanel, &QDockWidget::topLevelChanged, this, [this](bool floating) {
        // A floating panel may shrink freely. When it is docked again, its minimum height returns
        // before the window is resized.
        if (floating)
            m_trafficPanel->setMinimumHeight(0);
        else
            m_trafficPanel->setMinimumHeight(kTrafficDockHeight);
        applyWindowSize();
    });

    // Each 200 ms tick flips the colour, so one red-and-yellow cycle takes 400 ms. m_busyTag
    // records which colour was set last.
    tmrBusy = new QTimer(this);
    tmrBusy->setObjectName(QStringLiteral("tmrBusy"));
    tmrBusy->setInterval(200);
    connect(tmrBusy, &QTimer::timeout, this, [this] {
        // Blinks red and yellow at 2.5 Hz while a command runs.
        if (m_busyTag == 1) {
            m_busyTag = 0;
            shComm->setColor(kIndicatorYellow);
        } else {
            m_busyTag = 1;
            shComm->setColor(kIndicatorRed);
        }
    });

    // FormCreate loads the settings and fills the link controls. The size is fixed before the
    // window is centred so that rect() already has its final value.
    FormCreate();
    applyWindowSize();
    // The window is centred on the primary screen. If no screen is reported, it stays where it was
    // placed.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

TfrmModule::~TfrmModule()
{
    // The dock reports being hidden while the window is taken down.
    disconnect(m_trafficPanel, nullptr, this, nullptr);
    // The link is closed as the window goes, whether or not a command was still using it.
    m_link.close();
}

// The three language actions form an exclusive group, so checking one unchecks the others.
// FormShow sets which one is checked from the settings.
void TfrmModule::buildMenu()
{
    menuBar()->setObjectName(QStringLiteral("mnuMain"));
    mnuFile = menuBar()->addMenu(QStringLiteral("&File"));
    mnuFile->setObjectName(QStringLiteral("mnuFile"));
    mnuLanguage = mnuFile->addMenu(QStringLiteral("&Language"));
    mnuLanguage->setObjectName(QStringLiteral("mnuLanguage"));
    auto *group = new QActionGroup(this);
    group->setExclusive(true);
    mnuEnglish = mnuLanguage->addAction(QStringLiteral("&English"));
    mnuEnglish->setObjectName(QStringLiteral("mnuEnglish"));
    mnuSimplified = mnuLanguage->addAction(QStringLiteral("&Simplified chinese"));
    mnuSimplified->setObjectName(QStringLiteral("mnuSimplified"));
    mnuTraditional = mnuLanguage->addAction(QStringLiteral("&Traditional chinese"));
    mnuTraditional->setObjectName(QStringLiteral("mnuTraditional"));
    for (QAction *action : { mnuEnglish, mnuSimplified, mnuTraditional }) {
        action->setCheckable(true);
        group->addAction(action);
    }
    // Each choice stores the language at once and applies all texts again through setLanguage.
    connect(mnuEnglish, &QAction::triggered, this, [this] { setLanguage(English); });
    connect(mnuSimplified, &QAction::triggered, this, [this] { setLanguage(SimplifiedChinese); });
    connect(mnuTraditional, &QAction::triggered, this, [this] { setLanguage(TraditionalChinese); });
    mnuCommand = mnuFile->addAction(QStringLiteral("&Command"));
    mnuCommand->setObjectName(QStringLiteral("mnuCommand"));
    connect(mnuCommand, &QAction::triggered, this, &TfrmModule::mnuCommandClick);
    mnuFile->addSeparator();
    mnuExit = mnuFile->addAction(QStringLiteral("E&xit"));
    mnuExit->setObjectName(QStringLiteral("mnuExit"));
    // Exit goes through close(), so closeEvent can delay the close while a command or scan is
    // running.
    connect(mnuExit, &QAction::triggered, this, &QWidget::close);
    mnuView = menuBar()->addMenu(QStringLiteral("&View"));
    mnuView->setObjectName(QStringLiteral("mnuView"));
    mnuScan = mnuView->addAction(QStringLiteral("&Scan"));
    mnuScan->setObjectName(QStringLiteral("mnuScan"));
    connect(mnuScan, &QAction::triggered, this, &TfrmModule::btnScanClick);
}

void TfrmModule::buildTop(QWidget *parent)
{
    auto *top = new QHBoxLayout;
    top->setSpacing(6);
    static_cast<QVBoxLayout *>(parent->layout())->addLayout(top);

    // Link settings: serial port or TCP.
    pcPort = new QTabWidget(parent);
    pcPort->setObjectName(QStringLiteral("pcPort"));
    tsCom = new QWidget;
    tsCom->setObjectName(QStringLiteral("tsCom"));
    auto *com = new QGridLayout(tsCom);
    com->setContentsMargins(4, 4, 4, 4);
    cmbPort = new QComboBox(tsCom);
    cmbPort->setObjectName(QStringLiteral("cmbPort"));
    // The port box is editable, so a port that the system does not list can be typed in.
    cmbPort->setEditable(true);
    cmbPort->setMinimumContentsLength(10);
    cmbBaudrate = new QComboBox(tsCom);
    cmbBaudrate->setObjectName(QStringLiteral("cmbBaudrate"));
    cmbBaudrate->setEditable(true);
    // Each entry gives speed, parity, data bits and stop bits. Index 1 is the default until the
    // stored settings replace it.
    cmbBaudrate->addItems(
        { QStringLiteral("9600,n,8,1"), QStringLiteral("19200,e,8,1"), QStringLiteral("38400,n,8,1"), QStringLiteral("115200,n,8,1") });
    cmbBaudrate->setCurrentIndex(1);
    auto *btnComLoad = makeButton(tsCom, QStringLiteral("btnComLoad"), QStringLiteral("R"));
    auto *btnSpeedChange = makeButton(tsCom, QStringLiteral("btnSpeedChange"), QStringLiteral("C"));
    for (QPushButton *small : { btnComLoad, btnSpeedChange })
        small->setFixedWidth(small->fontMetrics().horizontalAdvance(QStringLiteral("WW")) + 8);
    com->addWidget(makeLabel(tsCom, QStringLiteral("lblPort"), QStringLiteral("Port:")), 0, 0);
    com->addWidget(cmbPort, 0, 1);
    com->addWidget(btnComLoad, 0, 2);
    com->addWidget(makeLabel(tsCom, QStringLiteral("lblSpeed"), QStringLiteral("Speed:")), 1, 0);
    com->addWidget(cmbBaudrate, 1, 1);
    com->addWidget(btnSpeedChange, 1, 2);
    connect(btnComLoad, &QPushButton::clicked, this, &TfrmModule::LoadPortList);
    connect(btnSpeedChange, &QPushButton::clicked, this, &TfrmModule::btnSpeedChangeClick);

    tsNet = new QWidget;
    tsNet->setObjectName(QStringLiteral("tsNet"));
    auto *net = new QGridLayout(tsNet);
    net->setContentsMargins(4, 4, 4, 4);
    // These address and port values are only defaults: FormCreate writes the stored ones over
    // them.
    edIP = makeEdit(tsNet, QStringLiteral("edIP"), QStringLiteral("192.168.3.7"), 15);
    edPort = makeEdit(tsNet, QStringLiteral("edPort"), QStringLiteral("8887"), 5);
    net->addWidget(makeLabel(tsNet, QStringLiteral("lblIP"), QStringLiteral("IP:")), 0, 0);
    net->addWidget(edIP, 0, 1);
    net->addWidget(makeLabel(tsNet, QStringLiteral("lblNetPort"), QStringLiteral("Port:")), 1, 0);
    net->addWidget(edPort, 1, 1);
    pcPort->addTab(tsCom, QStringLiteral("COM"));
    pcPort->addTab(tsNet, QStringLiteral("NET"));
    pcPort->setFixedWidth(250);
    top->addWidget(pcPort);

    // Status, connect and identity.
    auto *right = new QGridLayout;
    right->setSpacing(4);
    pnMsg = makePanel(parent, QStringLiteral("pnMsg"), kSkyBlue, Qt::black);
    // The 28-pixel indent keeps the text clear of the indicator, which sits at the panel's left
    // edge.
    pnMsg->setIndent(28);
    pnMsg->setWordWrap(true);
    // The panel is two text lines high plus 10 pixels. setStatus puts the full text in the tooltip
    // for messages that do not fit.
    pnMsg->setFixedHeight(pnMsg->fontMetrics().height() * 2 + 10);
    auto *msgLayout = new QHBoxLayout(pnMsg);
    msgLayout->setContentsMargins(5, 0, 0, 0);
    shComm = new ShapeIndicator(pnMsg);
    msgLayout->addWidget(shComm, 0, Qt::AlignVCenter);
    msgLayout->addStretch(1);
    pnMsg->setText(QStringLiteral("Start connect device"));
    pnComm = makePanel(parent, QStringLiteral("pnComm"), Qt::red, Qt::yellow);
    pnComm->setFixedWidth(90);
    pnComm->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    btnConnect = makeButton(parent, QStringLiteral("btnConnect"), QStringLiteral("Connect device"));
    QFont bold = btnConnect->font();
    bold.setBold(true);
    btnConnect->setFont(bold);
    // Making this the default button lets Enter start a connect; keyPressEvent also sends Enter to
    // it.
    btnConnect->setDefault(true);
    btnConnect->setAutoDefault(true);
    // The returned task is discarded. The coroutine runs on by itself, reporting through setStatus
    // and the indicator.
    connect(btnConnect, &QPushButton::clicked, this, [this] { btnConnectClick(); });
    btnScan = makeButton(parent, QStringLiteral("btnScan"), QStringLiteral("Scan"));
    btnScan->setAutoDefault(false);
    connect(btnScan, &QPushButton::clicked, this, &TfrmModule::btnScanClick);
    const QColor highlight = palette().color(QPalette::Highlight);
    pnModel = makePanel(parent, QStringLiteral("pnModel"), highlight, Qt::yellow);
    pnVER = makePanel(parent, QStringLiteral("pnVER"), highlight, Qt::yellow);
    pnPidCid = makePanel(parent, QStringLiteral("pnPidCid"), highlight, Qt::yellow);
    pnPidCid->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The width fits "PID/CID:" followed by eight digits, plus 16 pixels.
    pnPidCid->setFixedWidth(pnPidCid->fontMetrics().horizontalAdvance(QStringLiteral("PID/CID:00000000")) + 16);
    right->addWidget(pnMsg, 0, 0, 1, 2);
    right->addWidget(pnComm, 0, 2);
    auto *connectRow = new QHBoxLayout;
    connectRow->setSpacing(4);
    connectRow->addWidget(btnConnect, 1);
    connectRow->addWidget(btnScan);
    right->addLayout(connectRow, 1, 0);
    right->addWidget(pnModel, 1, 1, 1, 2);
    right->addWidget(pnVER, 2, 0, 1, 2);
    right->addWidget(pnPidCid, 2, 2);
    right->setColumnStretch(0, 2);
    right->setColumnStretch(1, 3);
    top->addLayout(right, 1);
}

void TfrmModule::buildPages()
{
    // Every page is its own class in its folder; groups of one part of the tool shown on
    // another part's page are handed to that page here.
    pcMain = new QTabWidget(centralWidget());
    pcMain->setObjectName(QStringLiteral("pcMain"));
    pcMain->setUsesScrollButtons(true);
    // Every page gets the window as its CommandHost. The common, reader, firmware and command
    // pages are kept as members because the window calls them directly, for example for addressing
    // and the firmware file name.
    CommandHost &host = *this;
    m_commonPage = new CommonPage(host, new AutoSendGroup(host), new DisplaySetGroup(host));
    m_readerPage = new ReaderPage(host, new CardTypeGroup(host));
    m_firmwarePage = new FirmwarePage(host);
    m_commandPage = new CommandPage(host);

    pcMain->addTab(m_commonPage, QStringLiteral("Common"));
    pcMain->addTab(m_readerPage, QStringLiteral("Action"));
    pcMain->addTab(new DidoPage(host), QStringLiteral("DI/DO"));
    pcMain->addTab(new KeyLcdPage(host), QStringLiteral("KEY/LCD"));
    pcMain->addTab(new MessagePage(host), QStringLiteral("Message"));
    pcMain->addTab(new M1Page(host, new NtagPage(host)), QStringLiteral("M1/CPU"));
    pcMain->addTab(new UhfPage(host), QStringLiteral("UHF"));
    pcMain->addTab(new NfcPhonePage(host), QStringLiteral("NFC Phone"));
    pcMain->addTab(new WiegandPage(host), QStringLiteral("WIEGAND"));
    pcMain->addTab(new ExciterPage(host), QStringLiteral("EXCITER"));
    pcMain->addTab(new ElevatorPage(host), QStringLiteral("ELEVATOR"));
    pcMain->addTab(new CommPage(host), QStringLiteral("COMM"));
    pcMain->addTab(m_firmwarePage, QStringLiteral("Firmware upgrade"));
    pcMain->addTab(m_commandPage, QStringLiteral("Command test"));
    pcMain->addTab(new SidCardPage(host, new DidoCopyGroup(host)), QStringLiteral("SID Card"));
}

// FormCreate runs once from the constructor, before the window is shown. Texts and fonts wait for
// FormShow.
void TfrmModule::FormCreate()
{
    if (auto *tsAPDU = findChild<QWidget *>(QStringLiteral("tsAPDU")))
        setShown(tsAPDU, false);
    if (auto *tsDesfire = findChild<QWidget *>(QStringLiteral("tsDesfire")))
        setShown(tsDesfire, false);
    m_transaction.ErrorDetail.clear();
    // A last model code of 0 means the first identified model with a nonzero code fills in the
    // device name. The I/O count stays 16 until a model row gives its own count.
    m_identity.LastModelCode = 0;
    m_identity.DeviceSerial = 0;
    m_identity.DeviceIoCount = 16;

    m_settings.load();
    if (m_linkOverride) {
        // Link settings given for this run: in use and shown, stored only by a connect.
        const LinkOverride &link = *m_linkOverride;
        m_settings.LinkType = link.useTcp ? 1 : 0;
        if (link.useTcp) {
            m_settings.NetIP = link.netIp;
            m_settings.NetPort = link.netPort;
        } else {
            m_settings.ComPortName = link.comPortName;
            // If the override gives no speed, the stored speed is kept.
            if (!link.comBaudRate.isEmpty())
                m_settings.ComBaudRate = link.comBaudRate;
        }
    }
    // The port list is filled after the override, so the combo boxes show the values for this run.
    LoadPortList();
    edIP->setText(m_settings.NetIP);
    edPort->setText(m_settings.NetPort);
    m_firmwarePage->showFirmwareFileName(m_settings.FirmwareFileName);
    // Any nonzero LinkType selects the TCP page. Only 0 means serial.
    if (m_settings.LinkType != 0) {
        pcPort->setCurrentWidget(tsNet);
        m_useTcp = true;
    } else {
        pcPort->setCurrentWidget(tsCom);
        m_useTcp = false;
    }
    pcMain->setCurrentIndex(0);
}

// This refills the ports from the system each time it is called, for example from the "R" button.
void TfrmModule::LoadPortList()
{
    cmbPort->clear();
    cmbPort->addItems(availablePortNames());
    // On an empty list, index 0 selects nothing. The stored name below still fills the editable
    // text.
    cmbPort->setCurrentIndex(0);
    // The last port stays shown even when the system does not list it.
    cmbPort->setCurrentText(m_settings.ComPortName);
    cmbBaudrate->setCurrentText(m_settings.ComBaudRate);
}

void TfrmModule::btnSpeedChangeClick()
{
    // 19200 -> 115200 -> 9600, anything else -> 19200; no device traffic.
    const int index = cmbBaudrate->currentIndex();
    const QString text = cmbBaudrate->currentText();
    // The speed counts as listed only if the shown text equals the item at the current index. A
    // typed "57600,n,8,1" is not listed, so the next step resets the speed to index 1.
    const bool listed = index >= 0 && cmbBaudrate->itemText(index) == text;
    if (listed && index == 1)
        cmbBaudrate->setCurrentIndex(3);
    else if (listed && index == 3)
        cmbBaudrate->setCurrentIndex(0);
    else
        cmbBaudrate->setCurrentIndex(1);
}

// FormShow needs the finished widget tree, so it runs on the first show only. Later language
// changes call it through setLanguage.
void TfrmModule::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (!m_shownOnce) {
        m_shownOnce = true;
        FormShow();
    }
}

// The text is looked up by id in the shared table, in the language stored in the settings.
QString TfrmModule::Text(int id) const
{
    return TextTable::instance().text(id, m_settings.LanguageIndex);
}

void TfrmModule::ApplyLanguageFont()
{
    const QStringList families = QFontDatabase::families();
    QFont font;
    switch (m_settings.LanguageIndex) {
    case SimplifiedChinese:
        font = QFont(families.contains(QStringLiteral("宋体")) ? QStringLiteral("宋体") : QStringLiteral("Noto Sans CJK SC"), 12);
        break;
    case TraditionalChinese:
        font = QFont(families.contains(QStringLiteral("細明體")) ? QStringLiteral("細明體") : QStringLiteral("Noto Sans CJK TC"), 12);
        break;
    default:
        if (families.contains(QStringLiteral("MS Sans Serif"))) {
            font = QFont(QStringLiteral("MS Sans Serif"), 10);
        } else {
            font = QFont(QStringLiteral("Sans Serif"), 10);
            font.setStyleHint(QFont::SansSerif);
        }
        break;
    }
    // This sets the size for every branch above: 10 points for English and 12 for the two Chinese
    // languages.
    font.setPointSize(m_settings.LanguageIndex == English ? 10 : 12);
    // The platform's fonts run larger than the bitmap fonts the layout was drawn with.
#ifndef Q_OS_WIN
    font.setPointSizeF(font.pointSizeF() * 0.82);
#endif
    // Outside Windows the size is scaled by 0.82, so 10 points becomes 8.2 and 12 becomes 9.84.
    setFont(font);
    QFont bold = font;
    bold.setBold(true);
    // The connect button's bold font is rebuilt from the new font so that it follows the
    // language's family and size.
    btnConnect->setFont(bold);
}

// A widget that is a page of a tab widget gets the caption as its tab text. Other controls get it
// by type: buttons and labels take text, group boxes and menus take a title, and actions take
// text. Any other type is left unchanged.
void TfrmModule::applyCaption(QObject *control, const QString &caption)
{
    if (auto *widget = qobject_cast<QWidget *>(control)) {
        if (QTabWidget *tabs = owningTabWidget(widget)) {
            tabs->setTabText(tabs->indexOf(widget), caption);
            return;
        }
    }
    if (auto *button = qobject_cast<QAbstractButton *>(control))
        button->setText(caption);
    else if (auto *label = qobject_cast<QLabel *>(control))
        label->setText(caption);
    else if (auto *group = qobject_cast<QGroupBox *>(control))
        group->setTitle(caption);
    else if (auto *action = qobject_cast<QAction *>(control))
        action->setText(caption);
    else if (auto *menu = qobject_cast<QMenu *>(control))
        menu->setTitle(caption);
}

// FormShow runs on the first show and after each language change. It sets the font, menu checks,
// window and menu texts, every assigned caption and every page's texts, then the idle status and
// the size.
void TfrmModule::FormShow()
{
    ApplyLanguageFont();
    mnuEnglish->setChecked(m_settings.LanguageIndex == English);
    mnuSimplified->setChecked(m_settings.LanguageIndex == SimplifiedChinese);
    mnuTraditional->setChecked(m_settings.LanguageIndex == TraditionalChinese);

    // Serial numbers are only shown and read here.
    if (auto *gbFactory = findChild<QGroupBox *>(QStringLiteral("gbFactory")))
        gbFactory->setTitle(Text(634));
    for (const char *name : { "btnSetSN", "chkSnInc", "chkSetSNRead" }) {
        if (auto *w = findChild<QWidget *>(QString::fromLatin1(name)))
            w->setVisible(false);
    }
    for (const char *name : { "edSnSet", "edPidCidSet" }) {
        if (auto *edit = findChild<QLineEdit *>(QString::fromLatin1(name)))
            showAsReadOnly(edit);
    }

    // Fixed ids pick window and menu texts from the table in the current language.
    setWindowTitle(Text(82));
    mnuLanguage->setTitle(Text(109));
    mnuFile->setTitle(Text(112));
    mnuCommand->setText(Text(115));
    mnuExit->setText(Text(124));
    mnuView->setTitle(Text(TextView));
    mnuScan->setText(Text(TextScan));
    btnScan->setText(Text(TextScan));
    m_trafficPanel->toggleViewAction()->setText(Text(TextTraffic));
    m_trafficPanel->retranslate(m_settings.LanguageIndex);
    if (m_scanDialog)
        m_scanDialog->retranslate();
    // Each language is offered in its own script.
    const TextTable &table = TextTable::instance();
    // Text 127 is looked up in each language in turn, so each entry is written in its own language
    // whatever the window's language is.
    mnuEnglish->setText(table.text(127, English));
    mnuSimplified->setText(table.text(127, SimplifiedChinese));
    mnuTraditional->setText(table.text(127, TraditionalChinese));

    // Each row names a control by object name and gives a text id and a suffix. A row whose
    // control is not found in the window is skipped.
    for (const CaptionAssignment &row : captionAssignments()) {
        QObject *control = findChild<QObject *>(row.control);
        if (control)
            applyCaption(control, Text(row.id) + row.suffix);
    }
    // Pages retranslate after the captions are set, so where both set the same control the page's
    // text is the one shown.
    for (Page *page : findChildren<Page *>())
        page->retranslate();
    setStatus(Text(94));
    // The menu bar's height can change with the new font, and it is part of the fixed window
    // height.
    applyWindowSize();
}

// The language is saved at once, apart from the link settings, and the whole window is translated
// again.
void TfrmModule::setLanguage(int index)
{
    m_settings.LanguageIndex = index;
    m_settings.LanguageName = languageName(index);
    m_settings.saveLanguageFlag();
    FormShow();
}

// The tooltip repeats the text because the two-line panel may cut it off. statusChanged passes
// each new status to listeners.
void TfrmModule::setStatus(const QString &text)
{
    pnMsg->setText(text);
    pnMsg->setToolTip(text);
    emit statusChanged(text);
}

QString TfrmModule::statusText() const
{
    return pnMsg->text();
}

QColor TfrmModule::indicatorColor() const
{
    return shComm->color();
}

// Disabling the whole window blocks all input while a command runs. Ending the busy state stops
// the blinking but leaves the indicator colour to the caller.
void TfrmModule::SetBusy(bool busy)
{
    m_busy = busy;
    if (busy) {
        tmrBusy->start();
        setEnabled(false);
    } else {
        setEnabled(true);
        tmrBusy->stop();
    }
}

// There are three ways to return false: the link is held (nothing is changed, only
// m_refusedWhileHeld is set), the addressing is refused (m_refusal), or the link does not open
// (m_openFailure). In each case the caller must call ReportOpenError. That call undoes the busy
// state and the cursor set below.
QCoro::Task<bool> TfrmModule::BeginCommand()
{
    if (m_linkHeld) {
        // A long operation holds the link: nothing of its state is touched.
        m_refusedWhileHeld = true;
        co_return false;
    }
    m_refusal.reset();
    m_openFailure = OpenFailure();
    // A detail left by a step that still ended in success must not be told of a later failure.
    m_transaction.ErrorDetail.clear();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    SetBusy(true);
    setStatus(Text(577));

    FieldError error;
    // The addressing always comes from the command page's fields, whichever page started the
    // command.
    const auto addressing = m_commandPage->addressing(&error);
    if (!addressing) {
        m_refusal = error;
        co_return false;
    }
    m_transaction.addressing = *addressing;

    // The link controls are copied at each command start. This is why linkName describes the
    // running command's link and not edits made since.
    takeLinkControls();
    if (auto *chkHiSpeed = findChild<QCheckBox *>(QStringLiteral("chkHiSpeed")))
        chkHiSpeed->setVisible(!m_useTcp);
    const bool opened = co_await m_link.open(m_settings.linkSettings(m_useTcp));
    if (!opened)
        m_openFailure = m_link.openFailure();
    co_return opened;
}

// If nothing has been shown yet, the elapsed time counts as a full interval, so the first frame
// shows at once. If the last showing was 30 ms ago, the timer is set for the interval minus 30 ms.
// Frames that arrive in that time only replace the pending texts.
void TfrmModule::trafficChanged()
{
    m_trafficPending = true;
    const qint64 since = m_trafficShown.isValid() ? m_trafficShown.elapsed() : kTrafficIntervalMs;
    if (since >= kTrafficIntervalMs)
        showTraffic();
    else if (!tmrTraffic->isActive())
        tmrTraffic->start(static_cast<int>(kTrafficIntervalMs - since));
}

void TfrmModule::showTraffic()
{
    // The timer is stopped so that a direct call does not also get a delayed second showing. The
    // interval restarts only when something new was shown.
    tmrTraffic->stop();
    if (!m_trafficPending)
        return;
    m_trafficPending = false;
    edCmdTX->setText(m_pendingTx);
    edCmdRX->setText(m_pendingRx);
    m_trafficShown.start();
}

// finishCommand is shared by all three ways a command ends. It shows the last frames, releases a
// held link, and makes the window usable again.
void TfrmModule::finishCommand()
{
    // A command's last frames are shown when it ends, however fast the ones before it came.
    showTraffic();
    m_linkHeld = false;
    // Every override cursor is removed, however many are stacked, so the normal cursor always
    // returns.
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    setEnabled(true);
    // The close asked for during the command is run from the event loop, after the current step of
    // the command has returned.
    if (m_closePending)
        QTimer::singleShot(0, this, &QWidget::close);
}

// The cases are checked in order of priority: a held link, then a refused field, then a link that
// did not open, then the plain failure text.
void TfrmModule::ReportOpenError()
{
    // In the held-link case BeginCommand set no busy state, so only the refusal is reported here.
    if (m_refusedWhileHeld) {
        m_refusedWhileHeld = false;
        RefuseCommand(Text(TextLinkHeld));
        return;
    }
    SetBusy(false);
    shComm->setColor(kIndicatorRed);
    if (m_refusal) {
        const FieldError error = *m_refusal;
        m_refusal.reset();
        setStatus(Text(TextFieldRefused).arg(error.field, error.value, error.expected));
    } else if (m_openFailure.kind != OpenFailure::None) {
        // The reason, and the fix where there is one, in the window's language.
        setStatus(Text(580) + QStringLiteral(" - ") + linkFailureText(m_openFailure, [this](int id) { return Text(id); }));
    } else {
        setStatus(Text(580));
    }
    m_beeper.beep(300, 300);
    finishCommand();
}

// An empty text shows the default success message. The link is closed after each successful
// command.
void TfrmModule::CommandSucceeded(const QString &text)
{
    setStatus(text.isEmpty() ? Text(586) : text);
    SetBusy(false);
    shComm->setColor(kIndicatorYellow);
    m_beeper.beep(1000, 300);
    m_link.close();
    finishCommand();
}

// The error detail is added to the failure text and cleared only after finishCommand, so it cannot
// appear in a later report.
void TfrmModule::CommandFailed()
{
    QString text = Text(589);
    if (!m_transaction.ErrorDetail.isEmpty())
        text += QStringLiteral(" - ") + m_transaction.ErrorDetail;
    setStatus(text);
    SetBusy(false);
    shComm->setColor(kIndicatorRed);
    m_beeper.beep(300, 300);
    m_link.close();
    finishCommand();
    m_transaction.ErrorDetail.clear();
}

void TfrmModule::RefuseInput(const FieldError &error)
{
    // A secret field's value is left out of the message. Only the field name and what it expects
    // are shown.
    if (error.secret)
        RefuseCommand(Text(TextSecretFieldRefused).arg(error.field, error.expected));
    else
        RefuseCommand(Text(TextFieldRefused).arg(error.field, error.value, error.expected));
}

// This changes only the status, the colour and the beep. It neither ends a busy state nor calls
// finishCommand, so it suits refusals made before a command has begun.
void TfrmModule::RefuseCommand(const QString &message)
{
    setStatus(message);
    // While a long operation runs its indicator keeps blinking.
    if (!m_linkHeld)
        shComm->setColor(kIndicatorRed);
    m_beeper.beep(300, 300);
}

// The window becomes usable, but m_busy and the blinking timer are left as they are. So closeEvent
// still waits, and BeginCommand refuses other commands until finishCommand clears the hold.
void TfrmModule::HoldLink()
{
    m_linkHeld = true;
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    setEnabled(true);
}

bool TfrmModule::RefuseIfLinkHeld()
{
    if (!m_linkHeld)
        return false;
    RefuseCommand(Text(TextLinkHeld));
    return true;
}

// Returns the first object below the window with this object name, or null if there is none.
QObject *TfrmModule::control(const QString &name) const
{
    return findChild<QObject *>(name);
}

ReaderCodePage TfrmModule::readerCodePage() const
{
    const auto *cmbEncode = findChild<QComboBox *>(QStringLiteral("cmbEncode"));
    // If there is no encoding box, the code page is looked up from an empty name.
    return codePageFromName(cmbEncode ? cmbEncode->currentText() : QString());
}

QString TfrmModule::storedSetting(const QString &key, const QString &fallback) const
{
    return m_settings.readText(key, fallback);
}

void TfrmModule::takeLinkControls()
{
    // The active port page decides the link type; only its controls are copied.
    m_useTcp = pcPort->currentWidget() != tsCom;
    // The stored values of the other link type are kept as they were.
    if (m_useTcp) {
        m_settings.NetIP = edIP->text();
        m_settings.NetPort = edPort->text();
    } else {
        m_settings.ComPortName = cmbPort->currentText();
        m_settings.ComBaudRate = cmbBaudrate->currentText();
    }
}

// The link type is stored from the active port page, together with that page's values.
void TfrmModule::SaveLinkSettings()
{
    takeLinkControls();
    m_settings.LinkType = m_useTcp ? 1 : 0;
    m_settings.saveLinkSettings();
}

void TfrmModule::applyVisibility(quint16 modelCode)
{
    // Each pair names a widget and whether it is shown for this model code.
    for (const auto &[name, shown] : pageVisibilityFor(modelCode))
        setShown(findChild<QWidget *>(name), shown);
}

// The identity, version, model and PID/CID panels are cleared first, so a failed connect does not
// leave the last reader's identity on screen.
QCoro::Task<> TfrmModule::btnConnectClick()
{
    m_identity.DeviceModelName.clear();
    for (QLabel *panel : { pnComm, pnVER, pnModel, pnPidCid })
        panel->clear();
    if (!co_await BeginCommand()) {
        ReportOpenError();
        co_return;
    }
    Transaction &t = m_transaction;
    // There are up to three tries, each after a 100 ms pause. The status counts down 4, 3, 2 over
    // the failed tries. After the third failure the command fails.
    for (int k = 0; k < 3; ++k) {
        co_await pauseMs(100);
        bool ok = co_await t.SendHexCommand(QString::fromLatin1(kIdentityCommandText), QString::fromLatin1(kIdentityDataText));
        if (ok && t.ReplyCount() == 7) {
            // Acknowledged without identity: ask again with the empty request.
            ok = co_await t.SendHexCommand(QString::fromLatin1(kIdentityCommandText), QString());
            ok = ok && t.ReplyCount() == 15;
        }
        // A reply that cannot be decoded is treated like no reply, and the loop tries again.
        const auto id = ok ? decodeIdentity(t.ReplyBuffer(), t.ReplyCount()) : std::nullopt;
        if (!id) {
            setStatus(Text(577) + QStringLiteral(" ( %1 )").arg(4 - k));
            continue;
        }

        // Link settings are saved only once a reader has answered with an identity.
        SaveLinkSettings();
        m_identity.DeviceModelCode = id->modelCode;
        m_identity.DeviceId = id->deviceId;
        m_identity.DeviceSerial = id->serial;
        // Only the long form carries version and PID/CID. Otherwise the version kept from an
        // earlier connect is passed to the version panel.
        if (id->longForm) {
            m_identity.DeviceVersion = id->version;
            m_identity.DevicePidCid = id->pidCid;
        }
        pnModel->setText(modelPanelText(id->modelCode));
        if (auto *edSetID = findChild<QLineEdit *>(QStringLiteral("edSetID")))
            edSetID->setText(QString::number(id->deviceId));
        pnVER->setText(versionPanelText(*id, m_identity.DeviceVersion));
        if (id->longForm)
            pnPidCid->setText(pidCidPanelText(id->pidCid));
        m_commandPage->setAddressTexts(cmdIdText(id->deviceId), cmdSnText(id->serial));

        applyVisibility(id->modelCode);
        if (const ModelRow *row = findModel(id->modelCode)) {
            m_identity.DeviceModelName = QString::fromLatin1(row->modelName);
            // The device-name box is filled only when the model changes, so a name edited in the
            // box survives a reconnect to the same model.
            if (id->modelCode != m_identity.LastModelCode) {
                m_identity.LastModelCode = id->modelCode;
                if (auto *edDeviceName = findChild<QLineEdit *>(QStringLiteral("edDeviceName")))
                    edDeviceName->setText(QString::fromLatin1(row->defaultDeviceName));
            }
            // A negative I/O count in the model row keeps the current count.
            if (row->ioCount >= 0)
                m_identity.DeviceIoCount = row->ioCount;
        }

        // The device name is appended to the model text in parentheses. If the name cannot be
        // decoded, the model name is used instead. If this request fails, the connect still
        // succeeds, just without the name.
        if (co_await t.SendHexCommand(QString::fromLatin1(kDeviceNameCommandText), QString()) && t.ReplyCount() == 23) {
            const auto name = decodeDeviceName(t.ReplyBuffer(), t.ReplyCount(), readerCodePage());
            pnModel->setText(pnModel->text() + QStringLiteral(" (") + name.value_or(m_identity.DeviceModelName) + QStringLiteral(")"));
        }
        CommandSucceeded();
        co_return;
    }
    CommandFailed();
}

void TfrmModule::mnuCommandClick()
{
    // Toggles the traffic fields below the pages, and the window height with them.
    m_commandTag = m_commandTag == 0 ? 1 : 0;
    // m_commandTag alternates between 0 and 1, and applyWindowSize reads it to add the strip's 65
    // pixels.
    gbTXRX->setVisible(m_commandTag == 1);
    applyWindowSize();
}

void TfrmModule::applyWindowSize()
{
    const int menuHeight = menuBar()->sizeHint().height();
    // A hidden or floating traffic panel adds no height.
    const bool trafficDocked = m_trafficPanel && m_trafficPanel->isVisible() && !m_trafficPanel->isFloating();
    // With the strip and the docked panel both shown, the height is kClientHeight plus the menu
    // bar plus 65 plus 240. The width is always kClientWidth.
    setFixedSize(kClientWidth,
        kClientHeight + menuHeight + (m_commandTag == 1 ? kCommandExtraHeight : 0) + (trafficDocked ? kTrafficDockHeight : 0));
}

void TfrmModule::Panel1DblClick()
{
    // Shows the command test page, which may have been hidden.
    setShown(m_commandPage, true);
}

QCoro::Task<bool> TfrmModule::ReopenLink(QString lineSettings)
{
    // The stored settings keep the list's speed: only this link uses the other one.
    m_link.close();
    // This always reopens as a serial link on the port in the combo box, at the speed given by the
    // caller.
    m_useTcp = false;
    LinkSettings settings = m_settings.linkSettings(false);
    settings.comPortName = cmbPort->currentText();
    settings.comBaudRate = lineSettings;
    co_return co_await m_link.open(settings);
}

void TfrmModule::SaveFirmwareFileSetting(const QString &fileName)
{
    // The file name is stored at once, apart from the other settings.
    m_settings.FirmwareFileName = fileName;
    m_settings.saveFirmwareFileSetting();
}

void TfrmModule::keyPressEvent(QKeyEvent *event)
{
    // "Connect device" is the window's default button: Enter runs it.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && btnConnect->isEnabled() && btnConnect->isVisible()) {
        btnConnect->click();
        event->accept();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void TfrmModule::closeEvent(QCloseEvent *event)
{
    // An open scan is checked first because the scan dialog can run while the window itself is not
    // busy.
    if (m_scanDialog && m_scanDialog->isScanning()) {
        // The scan ends after the request in flight; then the window closes.
        m_closePending = true;
        m_scanDialog->cancelScan();
        event->ignore();
        return;
    }
    if (m_busy) {
        // Let the running command end, then close. A long operation ends after its pass in
        // progress and its final wrapper closes the link; a single command's wait is cut short.
        m_closePending = true;
        // A held link stays open for the long operation, which closes it itself. A single
        // command's link is closed to cut its wait short.
        if (!m_linkHeld)
            m_link.close();
        event->ignore();
        return;
    }
    m_link.close();
    QMainWindow::closeEvent(event);
}

// Returns the link settings as they stand in the controls, without changing the stored settings.
// The scan dialog starts from them.
LinkSettings TfrmModule::linkControls() const
{
    // Fields not set below keep the values stored in the settings.
    LinkSettings link = m_settings.linkSettings(pcPort->currentWidget() != tsCom);
    link.comPortName = cmbPort->currentText();
    link.comBaudRate = cmbBaudrate->currentText();
    link.netIp = edIP->text();
    link.netPort = edPort->text();
    return link;
}

QString TfrmModule::linkName() const
{
    // The link of the command running now (its settings were taken when it began).
    if (m_useTcp)
        return m_settings.NetIP + QLatin1Char(':') + m_settings.NetPort;
    return m_settings.ComPortName + QLatin1Char(' ') + m_settings.ComBaudRate;
}

void TfrmModule::btnScanClick()
{
    // A scan is not started while a command runs or a long operation holds the link.
    if (m_busy || RefuseIfLinkHeld())
        return;
    // The dialog is made once. Its name lookup, traffic monitoring and signals are set up only
    // then.
    if (!m_scanDialog) {
        m_scanDialog = new ScanDialog(*this, this);
        m_scanDialog->scanner().modelName = [](quint16 code) {
            const ModelRow *row = findModel(code);
            return row ? QString::fromLatin1(row->modelName) : QString();
        };
        m_traffic.attach(m_scanDialog->scanner().transaction(), [this] { return m_scanDialog->scanner().linkName(); });
        connect(m_scanDialog, &ScanDialog::connectRequested, this, &TfrmModule::connectToFound);
        connect(m_scanDialog, &ScanDialog::scanFinished, this, [this] {
            if (m_closePending)
                QTimer::singleShot(0, this, &QWidget::close);
        });
    }
    // The code page and link values are taken again each time the dialog opens, so edits made
    // since the last scan apply.
    m_scanDialog->scanner().nameCodePage = readerCodePage();
    m_scanDialog->setLink(linkControls());
    m_scanDialog->open();
}

void TfrmModule::connectToFound(const ScanHit &hit)
{
    // A hit found on a serial line selects the serial page and the speed it answered at.
    if (!hit.lineSettings.isEmpty()) {
        pcPort->setCurrentWidget(tsCom);
        cmbBaudrate->setCurrentText(hit.lineSettings);
    }
    // A hit with an id switches addressing to that id, so the connect talks to the reader that was
    // found.
    if (hit.id) {
        if (auto *rbCmdID = findChild<QAbstractButton *>(QStringLiteral("rbCmdID")))
            rbCmdID->setChecked(true);
        if (auto *edCmdID = findChild<QLineEdit *>(QStringLiteral("edCmdID")))
            edCmdID->setText(cmdIdText(*hit.id));
    }
    btnConnectClick();
}

} // namespace q3l
