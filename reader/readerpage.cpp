#include "readerpage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "commandhost.h"
#include "messagemode.h"
#include "transaction.h"

namespace q3l {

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

    // Groups that the interface and card-test functions fill.
    cardTypeGroup->setParent(content());
    auto *gbInterface = makeGroup(content(), QStringLiteral("gbInterface"), QStringLiteral("Interface"));
    new QVBoxLayout(gbInterface);
    auto *gbCardTest = makeGroup(content(), QStringLiteral("gbCardTest"), QStringLiteral("Card test"));
    new QVBoxLayout(gbCardTest);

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

    chkActBEEP = makeCheck(gbReaderAction, QStringLiteral("chkActBEEP"), QStringLiteral("BEEP"), true);
    chkActLEDG = makeCheck(gbReaderAction, QStringLiteral("chkActLEDG"), QStringLiteral("LED-G"), true);
    chkActLEDR = makeCheck(gbReaderAction, QStringLiteral("chkActLEDR"), QStringLiteral("LED-R"), false);
    chkActLEDB = makeCheck(gbReaderAction, QStringLiteral("chkActLEDB"), QStringLiteral("LED-B"), false);
    chkActBELL = makeCheck(gbReaderAction, QStringLiteral("chkActBELL"), QStringLiteral("BELL"), false);
    edActTime = makeEdit(gbReaderAction, QStringLiteral("edActTime"), QStringLiteral("100"), 3);
    cmbActionCmd = new QComboBox(gbReaderAction);
    cmbActionCmd->setObjectName(QStringLiteral("cmbActionCmd"));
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
    co_await runCommand(m_host, Command { kCmdMessageMode, encodeMessageMode(mode) }, [this](const Transaction &t) -> std::optional<QString> {
        const auto stored = decodeMessageMode(t.ReplyBuffer(), t.ReplyCount());
        if (!stored)
            return std::nullopt;
        showMessageMode(*stored);
        return QString();
    });
}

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

QCoro::Task<> ReaderPage::btnActCMDClick()
{
    co_await runCommand(m_host, Command { kCmdReaderAction, encodeCommandAction(cmbActionCmd->currentIndex()) }, expectCount(kActionReplyCount));
}

} // namespace q3l
