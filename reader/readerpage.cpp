/*
 * Builds the "Reader" page, with groups for the reader's LED/buzzer mode, one-shot reader actions,
 * the card output interface and a polling test, plus a card type group handed in from outside. The
 * Set, Get and action handlers validate their fields through FieldReader, send one command through
 * runCommand and show the decoded reply, using the messagemode and outputinterface codecs. The
 * polling test holds the link; each pass reads a card and shows it, may pulse the four output
 * boxes and send a reader action, and sends the outputs when DoChangeCounter is set. While the
 * test runs, lockForRead disables the controls that could start other traffic.
 */
#include "readerpage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "cardread.h"
#include "commandhost.h"
#include "dido.h"
#include "messagemode.h"
#include "outputinterface.h"
#include "transaction.h"

namespace q3l {

// The card type group is built elsewhere and reparented into this page's content, at the top of
// the right column; the left column holds the LED/buzzer and action groups.
ReaderPage::ReaderPage(CommandHost &host, QWidget *cardTypeGroup, QWidget *parent)
    : Page(QStringLiteral("tsReader"), parent)
    , m_host(host)
{
    auto *grid = new QGridLayout(content());
    auto *left = new QVBoxLayout;
    auto *right = new QVBoxLayout;
    grid->addLayout(left, 0, 0);
    grid->addLayout(right, 0, 1);

    buildLedMode(content());
    buildReaderAction(content());

    buildInterface(content());
    buildCardTest(content());
    cardTypeGroup->setParent(content());

    left->addWidget(gbLedMode);
    left->addWidget(gbReaderAction);
    left->addStretch(1);
    right->addWidget(cardTypeGroup);
    right->addWidget(gbInterface);
    right->addWidget(gbCardTest);
    right->addStretch(1);
}

void ReaderPage::buildLedMode(QWidget *parent)
{
    gbLedMode = makeGroup(parent, QStringLiteral("gbLedMode"), QStringLiteral("LED/Buzzer Mode"));
    auto *layout = new QGridLayout(gbLedMode);

    cmbMessageLed = new QComboBox(gbLedMode);
    cmbMessageLed->setObjectName(QStringLiteral("cmbMessageLed"));
    cmbMessageLed->addItems(
        { QStringLiteral("LED Off"), QStringLiteral("Red(1) LED"), QStringLiteral("Green(2) LED"), QStringLiteral("Blue(3) LED") });
    // Index 1 and the two delays of 30 match MessageMode's defaults, so an untouched group sends
    // the default mode.
    cmbMessageLed->setCurrentIndex(1);
    chkActiveLed = makeCheck(gbLedMode, QStringLiteral("chkActiveLed"), QStringLiteral("Active"), false);
    chkMute = makeCheck(gbLedMode, QStringLiteral("chkMute"), QStringLiteral("Mute"), false);
    edMessageLedDelay = makeEdit(gbLedMode, QStringLiteral("edMessageLedDelay"), QStringLiteral("30"), 3);
    edMessageBeepDelay = makeEdit(gbLedMode, QStringLiteral("edMessageBeepDelay"), QStringLiteral("30"), 3);
    auto *btnSet = makeButton(gbLedMode, QStringLiteral("btnSetMessageMode"), QStringLiteral("Set"));
    auto *btnGet = makeButton(gbLedMode, QStringLiteral("btnGetMessageMode"), QStringLiteral("Get"));

    layout->addWidget(cmbMessageLed, 0, 0, 1, 2);
    layout->addWidget(chkActiveLed, 0, 2);
    layout->addWidget(chkMute, 0, 3);
    layout->addWidget(makeLabel(gbLedMode, QStringLiteral("lblMessageLedDelay"), QStringLiteral("LED Delay:")), 1, 0);
    layout->addWidget(edMessageLedDelay, 1, 1);
    layout->addWidget(makeLabel(gbLedMode, QStringLiteral("lblMessageLedDelayUnit"), QStringLiteral("x10ms")), 1, 2);
    layout->addWidget(btnSet, 1, 3);
    layout->addWidget(makeLabel(gbLedMode, QStringLiteral("lblMessageBeepDelay"), QStringLiteral("BEEP Delay:")), 2, 0);
    layout->addWidget(edMessageBeepDelay, 2, 1);
    layout->addWidget(makeLabel(gbLedMode, QStringLiteral("lblMessageBeepDelayUnit"), QStringLiteral("x10ms")), 2, 2);
    layout->addWidget(btnGet, 2, 3);

    connect(btnSet, &QPushButton::clicked, this, [this] { btnSetMessageModeClick(); });
    connect(btnGet, &QPushButton::clicked, this, [this] { btnGetMessageModeClick(); });
}

void ReaderPage::buildReaderAction(QWidget *parent)
{
    gbReaderAction = makeGroup(parent, QStringLiteral("gbReaderAction"), QStringLiteral("Action reader"));
    auto *layout = new QGridLayout(gbReaderAction);

    // BEEP and LED-G start checked, so an unchanged group sends signal bits 0x03.
    chkActBEEP = makeCheck(gbReaderAction, QStringLiteral("chkActBEEP"), QStringLiteral("BEEP"), true);
    chkActLEDG = makeCheck(gbReaderAction, QStringLiteral("chkActLEDG"), QStringLiteral("LED-G"), true);
    chkActLEDR = makeCheck(gbReaderAction, QStringLiteral("chkActLEDR"), QStringLiteral("LED-R"), false);
    chkActLEDB = makeCheck(gbReaderAction, QStringLiteral("chkActLEDB"), QStringLiteral("LED-B"), false);
    chkActBELL = makeCheck(gbReaderAction, QStringLiteral("chkActBELL"), QStringLiteral("BELL"), false);
    edActTime = makeEdit(gbReaderAction, QStringLiteral("edActTime"), QStringLiteral("100"), 3);
    cmbActionCmd = new QComboBox(gbReaderAction);
    cmbActionCmd->setObjectName(QStringLiteral("cmbActionCmd"));
    // The list's order is the index encodeCommandAction receives: entries 0 to 6 pass straight
    // through as the action code, and entries 7 and 8 become Sleep ON and Sleep OFF.
    cmbActionCmd->addItems({ QStringLiteral("None"), QStringLiteral("MSG Ok"), QStringLiteral("MSG Error"), QStringLiteral("MSG Warning"),
        QStringLiteral("MSG Scan"), QStringLiteral("Ok"), QStringLiteral("Error"), QStringLiteral("Sleep ON"),
        QStringLiteral("Sleep OFF") });
    cmbActionCmd->setCurrentIndex(1);
    auto *btnActLED = makeButton(gbReaderAction, QStringLiteral("btnActLED"), QStringLiteral("Action LED/BUZZER"));
    auto *btnActCMD = makeButton(gbReaderAction, QStringLiteral("btnActCMD"), QStringLiteral("Action CMD"));

    auto *signals_ = new QHBoxLayout;
    for (QCheckBox *box : { chkActBEEP, chkActLEDG, chkActLEDR, chkActLEDB, chkActBELL })
        signals_->addWidget(box);
    signals_->addStretch(1);
    layout->addLayout(signals_, 0, 0, 1, 4);
    layout->addWidget(makeLabel(gbReaderAction, QStringLiteral("lblActionTime"), QStringLiteral("Time:")), 1, 0);
    layout->addWidget(edActTime, 1, 1);
    layout->addWidget(makeLabel(gbReaderAction, QStringLiteral("lblActionTimeUnit"), QStringLiteral("x10 ms")), 1, 2);
    layout->addWidget(btnActLED, 1, 3);
    layout->addWidget(makeLabel(gbReaderAction, QStringLiteral("lblActionCmd"), QStringLiteral("Action:")), 2, 0);
    layout->addWidget(cmbActionCmd, 2, 1, 1, 2);
    layout->addWidget(btnActCMD, 2, 3);

    connect(btnActLED, &QPushButton::clicked, this, [this] { btnActLEDClick(); });
    connect(btnActCMD, &QPushButton::clicked, this, [this] { btnActCMDClick(); });
}

// The decoded colour index is masked to three bits, so it ranges from 0 to 7 while the list has
// four entries; indexes 4 to 7 are caught by the check below.
void ReaderPage::showMessageMode(const MessageMode &mode)
{
    // A colour index the list does not have leaves the list as it was.
    if (mode.ledIndex < cmbMessageLed->count())
        cmbMessageLed->setCurrentIndex(mode.ledIndex);
    chkActiveLed->setChecked(mode.active);
    chkMute->setChecked(mode.mute);
    edMessageLedDelay->setText(QString::number(mode.ledDelay));
    edMessageBeepDelay->setText(QString::number(mode.beepDelay));
}

// An empty payload reads the stored mode; the callback yields nullopt for a reply that does not
// decode, and an empty string once the reply is shown.
QCoro::Task<> ReaderPage::btnGetMessageModeClick()
{
    co_await runCommand(m_host, Command { kCmdMessageMode, QByteArray() }, [this](const Transaction &t) -> std::optional<QString> {
        const auto mode = decodeMessageMode(t.ReplyBuffer(), t.ReplyCount());
        if (!mode)
            return std::nullopt;
        showMessageMode(*mode);
        return QString();
    });
}

// The list index and both delays must all pass FieldReader, which reads the delays as 16-bit
// words; a single refusal means nothing is sent.
QCoro::Task<> ReaderPage::btnSetMessageModeClick()
{
    FieldReader in(m_host);
    MessageMode mode;
    mode.ledIndex = in.listIndex(cmbMessageLed, m_host.Text(244));
    mode.active = chkActiveLed->isChecked();
    mode.mute = chkMute->isChecked();
    mode.ledDelay = in.word(edMessageLedDelay, m_host.Text(253));
    mode.beepDelay = in.word(edMessageBeepDelay, m_host.Text(256));
    if (in.refused())
        co_return;
    // The reply is what the reader has stored; it is shown as a "Get" shows it.
    co_await runCommand(
        m_host, Command { kCmdMessageMode, encodeMessageMode(mode) }, [this](const Transaction &t) -> std::optional<QString> {
            const auto stored = decodeMessageMode(t.ReplyBuffer(), t.ReplyCount());
            if (!stored)
                return std::nullopt;
            showMessageMode(*stored);
            return QString();
        });
}

// Only the time edit is validated. Each checked box adds its signal bit, so BEEP plus LED-G gives
// 0x03 and all five boxes give 0x1F.
QCoro::Task<> ReaderPage::btnActLEDClick()
{
    FieldReader in(m_host);
    const quint16 time = in.word(edActTime, m_host.Text(283));
    if (in.refused())
        co_return;
    std::uint8_t bits = 0;
    if (chkActBEEP->isChecked())
        bits |= SignalBeep;
    if (chkActLEDG->isChecked())
        bits |= SignalLedG;
    if (chkActLEDR->isChecked())
        bits |= SignalLedR;
    if (chkActLEDB->isChecked())
        bits |= SignalLedB;
    if (chkActBELL->isChecked())
        bits |= SignalBell;
    co_await runCommand(m_host, Command { kCmdReaderAction, encodeSignalAction(bits, time) }, expectCount(kActionReplyCount));
}

// There are no fields to validate; a list with no selection gives index -1, which
// encodeCommandAction turns into code 0.
QCoro::Task<> ReaderPage::btnActCMDClick()
{
    co_await runCommand(
        m_host, Command { kCmdReaderAction, encodeCommandAction(cmbActionCmd->currentIndex()) }, expectCount(kActionReplyCount));
}

namespace {
// Colour of the four read panels once a card's data arrives; they go back to sky blue on the next
// reply that has status or data.
const QColor kReadYellow(0xFF, 0xFF, 0x00);

// Creates a named list with its entries and preselects one of them.
QComboBox *makeList(QWidget *parent, const QString &name, const QStringList &items, int current)
{
    auto *list = new QComboBox(parent);
    list->setObjectName(name);
    list->addItems(items);
    list->setCurrentIndex(current);
    return list;
}

// A control the host does not find under that name is left alone.
void setEnabledByName(CommandHost &host, const char *name, bool enabled)
{
    if (auto *w = host.control<QWidget>(QString::fromLatin1(name)))
        w->setEnabled(enabled);
}
} // namespace

void ReaderPage::buildInterface(QWidget *parent)
{
    gbInterface = makeGroup(parent, QStringLiteral("gbInterface"), QStringLiteral("Interface"));
    auto *layout = new QGridLayout(gbInterface);

    // The default entries (AUTO, 26 bits, 64 bits, LEDGI) match OutputInterface's defaults.
    cmbInterface = makeList(
        gbInterface, QStringLiteral("cmbInterface"), { QStringLiteral("WIEGAND"), QStringLiteral("RS485"), QStringLiteral("AUTO") }, 2);
    // The two bit lists must stay in the order of the tables behind wiegandBitsForIndex and
    // rs485BitsForIndex, because the list index is what gets converted to a bit count.
    cmbWieBits = makeList(gbInterface, QStringLiteral("cmbWieBits"),
        { QStringLiteral("26 bits"), QStringLiteral("34 bits"), QStringLiteral("42 bits"), QStringLiteral("66 bits"),
            QStringLiteral("64 bits"), QStringLiteral("32 bits") },
        0);
    cmbRS485Bits = makeList(gbInterface, QStringLiteral("cmbRS485Bits"),
        { QStringLiteral("24 bits"), QStringLiteral("32 bits"), QStringLiteral("40 bits"), QStringLiteral("64 bits"),
            QStringLiteral("128 bits") },
        3);
    chkRUID = makeCheck(gbInterface, QStringLiteral("chkRUID"), QStringLiteral("R-UID"));
    chkCDEC = makeCheck(gbInterface, QStringLiteral("chkCDEC"), QStringLiteral("C-DEC"));
    cmbWieDI = makeList(gbInterface, QStringLiteral("cmbWieDI"),
        { QStringLiteral("LEDGI"), QStringLiteral("LEDRI"), QStringLiteral("BEEPI"), QStringLiteral("BEEPI+LEDGI"),
            QStringLiteral("BEEPI+LEDRI") },
        0);
    auto *btnSet = makeButton(gbInterface, QStringLiteral("btnSetInterface"), QStringLiteral("Set"));
    auto *btnGet = makeButton(gbInterface, QStringLiteral("btnGetInterface"), QStringLiteral("Get"));

    layout->addWidget(makeLabel(gbInterface, QStringLiteral("lblInterfaceMode"), QStringLiteral("Mode:")), 0, 0);
    layout->addWidget(cmbInterface, 0, 1);
    layout->addWidget(cmbWieBits, 0, 2);
    layout->addWidget(cmbRS485Bits, 0, 3);
    layout->addWidget(makeLabel(gbInterface, QStringLiteral("lblWieDI"), QStringLiteral("WIEGAND DI:")), 1, 0);
    layout->addWidget(cmbWieDI, 1, 1);
    layout->addWidget(chkRUID, 1, 2);
    layout->addWidget(chkCDEC, 1, 3);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnSet);
    buttons->addWidget(btnGet);
    layout->addLayout(buttons, 2, 0, 1, 4);

    connect(btnSet, &QPushButton::clicked, this, [this] { btnSetInterfaceClick(); });
    connect(btnGet, &QPushButton::clicked, this, [this] { btnGetInterfaceClick(); });
}

void ReaderPage::buildCardTest(QWidget *parent)
{
    gbCardTest = makeGroup(parent, QStringLiteral("gbCardTest"), QStringLiteral("Polling test"));
    auto *layout = new QGridLayout(gbCardTest);

    edReadDelay = makeEdit(gbCardTest, QStringLiteral("edReadDelay"), QStringLiteral("200"), 3);
    edReadDelay->setMaximumWidth(edReadDelay->minimumWidth());
    cmbReadAction = makeList(gbCardTest, QStringLiteral("cmbReadAction"),
        { QStringLiteral("None"), QStringLiteral("MSG Ok"), QStringLiteral("MSG Error"), QStringLiteral("MSG Warning"),
            QStringLiteral("MSG Scan"), QStringLiteral("Ok"), QStringLiteral("Error") },
        0);
    // Table of the four status panels: each entry gives the member to fill, its object name, and
    // the caption it shows until a reply replaces it.
    const struct {
        QLabel **panel;
        const char *name;
        const char *caption;
    } panels[] = {
        { &pnReadType, "pnReadType", "TYPE:" },
        { &pnReadFlag, "pnReadFlag", "FLAG/CH:" },
        { &pnReadDI, "pnReadDI", "DI/DO:" },
        { &pnReadID, "pnReadID", "ID:" },
    };
    for (const auto &p : panels) {
        *p.panel = makePanel(gbCardTest, QString::fromLatin1(p.name), kSkyBlue, Qt::black);
        (*p.panel)->setText(QString::fromLatin1(p.caption));
        (*p.panel)->setToolTip(QString::fromLatin1(p.caption));
    }
    for (int k = 0; k < 4; ++k) {
        // DO1 to DO4; cardOutputs packs them as bits 0 to 3.
        auto *box = makeCheck(gbCardTest, QStringLiteral("chkCardDo%1").arg(k + 1), QStringLiteral("DO%1").arg(k + 1));
        chkCardDo[static_cast<std::size_t>(k)] = box;
        // An output change, by the user or by the loop, is sent in the next pass.
        connect(box, &QCheckBox::toggled, this, [this] { m_host.counters().DoChangeCounter = 3; });
    }
    btnAutoRead = makeButton(gbCardTest, QStringLiteral("btnAutoRead"), QStringLiteral("Auto Read"));

    layout->addWidget(makeLabel(gbCardTest, QStringLiteral("lblReadDelay"), QStringLiteral("Delay:")), 0, 0);
    layout->addWidget(edReadDelay, 0, 1);
    layout->addWidget(makeLabel(gbCardTest, QStringLiteral("lblReadDelayUnit"), QStringLiteral("ms")), 0, 2);
    layout->addWidget(makeLabel(gbCardTest, QStringLiteral("lblReadAction"), QStringLiteral("Action:")), 0, 3);
    layout->addWidget(cmbReadAction, 0, 4);
    // The type, flag and DI/DO panels share one line in the ratio 2:2:3; the ID panel gets a line
    // of its own.
    auto *status = new QHBoxLayout;
    status->addWidget(pnReadType, 2);
    status->addWidget(pnReadFlag, 2);
    status->addWidget(pnReadDI, 3);
    layout->addLayout(status, 1, 0, 1, 5);
    layout->addWidget(pnReadID, 2, 0, 1, 5);
    auto *bottom = new QHBoxLayout;
    for (QCheckBox *box : chkCardDo)
        bottom->addWidget(box);
    bottom->addStretch(1);
    bottom->addWidget(btnAutoRead);
    layout->addLayout(bottom, 3, 0, 1, 5);

    connect(btnAutoRead, &QPushButton::clicked, this, [this] { btnAutoReadClick(); });
}

void ReaderPage::showInterface(const OutputInterface &setting)
{
    // A mode or input function the lists lack leaves them as they were.
    selectIfListed(cmbInterface, setting.mode);
    // The two bit lists are set without a check because the decoder always yields an index inside
    // its table, falling back to 0 or 3 for an unknown bit count.
    cmbWieBits->setCurrentIndex(setting.wiegandIndex);
    cmbRS485Bits->setCurrentIndex(setting.rs485Index);
    chkRUID->setChecked(setting.reverseUid);
    chkCDEC->setChecked(setting.decimalCard);
    selectIfListed(cmbWieDI, setting.wiegandInput);
}

// All four lists must have a selection for the command to go out; the check boxes are read only
// after that.
QCoro::Task<> ReaderPage::btnSetInterfaceClick()
{
    FieldReader in(m_host);
    OutputInterface setting;
    setting.mode = in.listIndex(cmbInterface, m_host.Text(211));
    setting.wiegandIndex = in.listIndex(cmbWieBits, QStringLiteral("WIEGAND"));
    setting.rs485Index = in.listIndex(cmbRS485Bits, QStringLiteral("RS485"));
    setting.wiegandInput = in.listIndex(cmbWieDI, m_host.Text(271));
    if (in.refused())
        co_return;
    setting.reverseUid = chkRUID->isChecked();
    setting.decimalCard = chkCDEC->isChecked();
    co_await runCommand(
        m_host, Command { kCmdOutputInterface, encodeOutputInterface(setting) }, [this](const Transaction &t) -> std::optional<QString> {
            const auto stored = decodeOutputInterface(t.ReplyBuffer(), t.ReplyCount());
            if (!stored)
                return std::nullopt;
            showInterface(*stored);
            return QString();
        });
}

// An empty payload reads the stored interface setting.
QCoro::Task<> ReaderPage::btnGetInterfaceClick()
{
    co_await runCommand(m_host, Command { kCmdOutputInterface, QByteArray() }, [this](const Transaction &t) -> std::optional<QString> {
        const auto setting = decodeOutputInterface(t.ReplyBuffer(), t.ReplyCount());
        if (!setting)
            return std::nullopt;
        showInterface(*setting);
        return QString();
    });
}

void ReaderPage::paintReadPanels(const QColor &colour)
{
    for (QLabel *panel : { pnReadType, pnReadFlag, pnReadDI, pnReadID })
        setPanelColor(panel, colour);
}

// The ID panel is left to the caller, which fills it only when the reply carries card data.
void ReaderPage::showCardRead(const CardReadView &view)
{
    pnReadType->setText(view.typeText);
    pnReadFlag->setText(view.flagText);
    pnReadDI->setText(view.ioText);
}

// Bit k comes from box DO k+1; with DO1 and DO3 checked the mask is 0x05.
quint8 ReaderPage::cardOutputs() const
{
    quint8 mask = 0;
    for (int k = 0; k < 4; ++k) {
        if (chkCardDo[static_cast<std::size_t>(k)]->isChecked())
            mask |= static_cast<quint8>(1u << k);
    }
    return mask;
}

// The card test group stays enabled so that Auto Read can stop the loop; pcPort, btnConnect and
// gbCardType are looked up by name through the host.
void ReaderPage::lockForRead(bool locked)
{
    for (const char *name : { "pcPort", "btnConnect", "gbCardType" })
        setEnabledByName(m_host, name, !locked);
    for (QGroupBox *group : { gbLedMode, gbInterface, gbReaderAction })
        group->setEnabled(!locked);
}

void ReaderPage::retranslate()
{
    btnAutoRead->setText(m_host.Text(m_reading ? 301 : 298));
}

// Uses two flags. A second press clears m_reading to end the loop, but m_readActive stays set
// until finish. A press during the wind-down therefore starts nothing.
QCoro::Task<> ReaderPage::btnAutoReadClick()
{
    if (m_reading) {
        // A second press: the loop ends after the pass in progress.
        m_reading = false;
        // The caption returns to idle at once, before the pass in progress ends.
        btnAutoRead->setText(m_host.Text(298));
        co_return;
    }
    if (m_readActive || m_host.RefuseIfLinkHeld())
        co_return;

    lockForRead(true);
    OutputCounters &counters = m_host.counters();
    // Clears any pulse left from a previous run, so that no pass switches the boxes off early.
    counters.OutputHoldPasses = 0;
    for (QLabel *panel : { pnReadType, pnReadFlag, pnReadDI, pnReadID })
        panel->clear();
    m_reading = true;
    m_readActive = true;
    btnAutoRead->setText(m_host.Text(301));
    // Becomes true on the first reply that carries a status, and decides between the final success
    // and failure reports.
    bool answered = false;

    // Every resume checks alive; if the page was destroyed, the coroutine ends without touching
    // members.
    QPointer<ReaderPage> alive(this);
    const auto finish = [this] {
        m_reading = false;
        m_readActive = false;
        btnAutoRead->setText(m_host.Text(298));
        lockForRead(false);
    };
    // The window stays usable so that this button can stop the loop; every other command is
    // refused until the final wrapper.
    switch (co_await beginHeldLoop(m_host, alive.data(), 200)) {
    // The page is gone, so neither finish nor the result report runs.
    case HeldLoopStart::Gone:
        co_return;
    case HeldLoopStart::OpenFailed:
        finish();
        co_return;
    case HeldLoopStart::Held:
        break;
    }
    Transaction &t = m_host.transaction();
    // The Wiegand DO test box is looked up by name at each start and may be absent, hence the null
    // check in the loop.
    auto *chkWieDoTest = m_host.control<QCheckBox>(QStringLiteral("chkWieDoTest"));
    while (m_reading && !m_host.CloseRequested()) {
        bringToFront(this);
        // Read before the pause, so that an edit applies from the next pass.
        const int delay = pollDelayMs(edReadDelay->text(), 200);
        // Pulsed outputs go off again after their passes.
        if (counters.OutputHoldPasses > 0 && --counters.OutputHoldPasses == 0) {
            for (QCheckBox *box : chkCardDo)
                box->setChecked(false);
        }
        co_await pauseMs(delay);
        if (!alive)
            co_return;

        bool cardData = false;
        // An empty payload just polls for a card.
        const bool ok = co_await t.TransactCommand(kCmdCardRead, QByteArray());
        if (!alive)
            co_return;
        if (ok) {
            const CardReadView view = decodeCardRead(t.ReplyBuffer(), t.ReplyCount());
            // Any reply with status marks the run as answered and shows the type, flag and
            // input/output text.
            if (view.hasStatus) {
                paintReadPanels(kSkyBlue);
                answered = true;
                showCardRead(view);
            }
            // Card data also puts the ID into its panel and turns all four panels yellow.
            if (view.hasData) {
                cardData = true;
                paintReadPanels(kSkyBlue);
                pnReadID->setText(view.idText);
                paintReadPanels(kReadYellow);
                // Key entries skip both the output pulse and the read action.
                if (!view.isKey) {
                    if (chkWieDoTest && chkWieDoTest->isChecked()) {
                        // The boxes the pulse checks emit toggled, which sets DoChangeCounter, so
                        // the outputs go out at the end of this same pass. Boxes that were already
                        // checked stay checked.
                        const quint8 pulse = pulseOutputs(view.flag, m_host.identity().DeviceIoCount);
                        if (pulse != 0) {
                            for (int k = 0; k < 4; ++k) {
                                if ((pulse >> k) & 1u)
                                    chkCardDo[static_cast<std::size_t>(k)]->setChecked(true);
                            }
                            // Restarts the countdown, so a new card read during a pulse extends
                            // it.
                            counters.OutputHoldPasses = kPulsePasses;
                        }
                    }
                    // The reader signals each card read (never a key entry).
                    const int action = cmbReadAction->currentIndex();
                    // Index 0 ("None") sends nothing, and 1 to 6 pass their index as the action
                    // code. The 10 ms pause spaces this command from the card read.
                    if (action > 0) {
                        co_await pauseMs(10);
                        if (!alive)
                            co_return;
                        // The action's result is not checked; the pass goes on either way.
                        co_await t.TransactCommand(kCmdReaderAction, encodeCommandAction(action));
                        if (!alive)
                            co_return;
                    }
                }
            }
        }
        // Only a non-zero value matters here: the counter is cleared and the four boxes are sent
        // once, 10 ms after the previous command.
        if (counters.DoChangeCounter > 0) {
            counters.DoChangeCounter = 0;
            const quint8 outputs = cardOutputs();
            co_await pauseMs(10);
            if (!alive)
                co_return;
            co_await t.TransactCommand(kCmdIoState, encodeOutputSet(outputs));
            if (!alive)
                co_return;
        }
        // After card data, the next pass waits an extra 300 ms on top of the delay.
        if (cardData) {
            co_await pauseMs(300);
            if (!alive)
                co_return;
        }
    }
    // One answered pass makes the whole run a success.
    if (answered)
        m_host.CommandSucceeded();
    else
        m_host.CommandFailed();
    finish();
}

} // namespace q3l
