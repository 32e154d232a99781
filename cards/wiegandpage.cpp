/*
 * Builds the WIEGAND page from two groups. The first sets or reads the second Wiegand channel's ID
 * and serial. The second runs a polling test whose loop holds the link and polls the reader again
 * and again. In each pass the loop counts down the output hold, waits, and sends a poll. It shows
 * a card or keypad read on one of four channel panels and may switch on the DO Test outputs for
 * that channel. It sends the DO1-DO4 mask whenever the shared DoChangeCounter says a box changed.
 * m_testRunning links the button to the loop: a second press clears it, and the loop stops at its
 * next check. Every await in the loop is followed by an alive check, because the page can be
 * destroyed while a command or pause is pending.
 */
#include "wiegandpage.h"

#include <QPointer>

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "commandhost.h"
#include "wiegandpoll.h"

namespace q3l {

namespace {
// Button captions looked up through m_host.Text; which one is shown follows m_testRunning.
constexpr int kTextAutoRead = 298;
constexpr int kTextCancelRead = 301;
// Colour of the panel that shows the latest read; the others go back to sky blue.
const QColor kReadYellow(0xFF, 0xFF, 0x00);
// Passes the outputs stay on when the hold-time box does not hold a number (never sent).
constexpr int kFallbackHoldPasses = 20;
// Wait before each poll, so one pass lasts at least 100 ms plus the command time.
constexpr int kPassPauseMs = 100;
// Extra wait after a read is shown, which keeps that read on screen before the next poll repaints
// the panels.
constexpr int kAfterReadPauseMs = 300;
// Caption FieldReader uses when the ID field is refused.
const char *const kChannel2IdCaption = "ID #2";
} // namespace

WiegandPage::WiegandPage(CommandHost &host, QWidget *parent)
    : Page(QStringLiteral("tsWie"), parent)
    , m_host(host)
{
    auto *layout = new QVBoxLayout(content());
    buildChannel2(content());
    buildPollingTest(content());
    layout->addWidget(gbWieID);
    // The polling group is kept only as a local in buildPollingTest, so it is found here by its
    // object name, which must stay "gbWieCard".
    layout->addWidget(findChild<QGroupBox *>(QStringLiteral("gbWieCard")));
    layout->addStretch(1);
}

void WiegandPage::buildChannel2(QWidget *parent)
{
    gbWieID = makeGroup(parent, QStringLiteral("gbWieID"), QStringLiteral("Set Wiegand Channel#2 ID"));
    auto *grid = new QGridLayout(gbWieID);
    edWieId2 = makeEdit(gbWieID, QStringLiteral("edWieId2"), QStringLiteral("0002"), 4);
    pnWieSn2 = makePanel(gbWieID, QStringLiteral("pnWieSn2"), kSkyBlue, Qt::black);
    // Wide enough for eight hex digits, the width of wieSerialText's output.
    pnWieSn2->setFixedWidth(pnWieSn2->fontMetrics().horizontalAdvance(QStringLiteral("00000000")) + 16);
    pnWieSn2->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    edWieId2->setFixedWidth(edWieId2->minimumWidth());
    auto *btnWieID = makeButton(gbWieID, QStringLiteral("btnWieID"), QStringLiteral("Set"));
    auto *btnWieGetID = makeButton(gbWieID, QStringLiteral("btnWieGetID"), QStringLiteral("Get"));
    grid->addWidget(makeLabel(gbWieID, QStringLiteral("lblWieId2"), QStringLiteral("ID #2:")), 0, 0);
    grid->addWidget(edWieId2, 0, 1);
    grid->addWidget(makeLabel(gbWieID, QStringLiteral("lblWieSn2"), QStringLiteral("S/N #2:")), 0, 2);
    grid->addWidget(pnWieSn2, 0, 3);
    grid->addWidget(btnWieID, 0, 4);
    grid->addWidget(btnWieGetID, 0, 5);
    grid->setColumnStretch(6, 1);
    connect(btnWieID, &QPushButton::clicked, this, [this] { btnWieIDClick(); });
    connect(btnWieGetID, &QPushButton::clicked, this, [this] { btnWieGetIDClick(); });
}

void WiegandPage::buildPollingTest(QWidget *parent)
{
    auto *gbWieCard = makeGroup(parent, QStringLiteral("gbWieCard"), QStringLiteral("Polling test"));
    auto *card = new QGridLayout(gbWieCard);
    btnWieCard = makeButton(gbWieCard, QStringLiteral("btnWieCard"), QStringLiteral("Auto Read"));
    card->addWidget(btnWieCard, 0, 0, 1, 2);
    for (int k = 0; k < 4; ++k) {
        pnWieCard[k] = makePanel(gbWieCard, QStringLiteral("pnWieCard%1").arg(k + 1), kSkyBlue, Qt::black);
        card->addWidget(makeLabel(gbWieCard, QStringLiteral("lblWieCard%1").arg(k + 1), QStringLiteral("CH%1:").arg(k + 1)), k + 1, 0);
        card->addWidget(pnWieCard[k], k + 1, 1, 1, 5);
    }
    // The reader's outputs 1-4 and the "DO Test" pulse option; every change of state, by the
    // user or by a loop, tells the loops to send the outputs.
    for (int k = 1; k <= 4; ++k) {
        auto *box = makeCheck(gbWieCard, QStringLiteral("chkWieDo%1").arg(k), QStringLiteral("DO%1").arg(k));
        chkWieDo[k - 1] = box;
        card->addWidget(box, 5, k - 1);
        // The loop only tests for a value above 0 and then resets it to 0, so any positive value
        // causes one send. Boxes the loop checks or unchecks itself also land here.
        connect(box, &QCheckBox::toggled, this, [this] { m_host.counters().DoChangeCounter = 3; });
    }
    chkWieDoTest = makeCheck(gbWieCard, QStringLiteral("chkWieDoTest"), QStringLiteral("DO Test"));
    card->addWidget(chkWieDoTest, 5, 4);
    connect(chkWieDoTest, &QCheckBox::toggled, this, [this] { m_host.counters().DoChangeCounter = 3; });
    // Hold time in loop passes. Each pass takes at least 100 ms, so the default 30 keeps the
    // outputs on for about 3 s or longer.
    edWieTestDelay = makeEdit(gbWieCard, QStringLiteral("edWieTestDelay"), QStringLiteral("30"), 3);
    edWieTestDelay->setFixedWidth(edWieTestDelay->minimumWidth());
    auto *hold = new QHBoxLayout;
    hold->addWidget(edWieTestDelay);
    hold->addWidget(makeLabel(gbWieCard, QStringLiteral("lblWieTestDelay"), QStringLiteral("0.1s")));
    hold->addStretch(1);
    card->addLayout(hold, 5, 5);
    card->setColumnStretch(5, 1);
    connect(btnWieCard, &QPushButton::clicked, this, [this] { btnWieCardClick(); });
}

void WiegandPage::retranslate()
{
    // Picks the caption from the run state, so a language change during a test keeps the cancel
    // text.
    btnWieCard->setText(m_host.Text(m_testRunning ? kTextCancelRead : kTextAutoRead));
}

void WiegandPage::showChannel2(const WieChannel2 &channel)
{
    pnWieSn2->setText(wieSerialText(channel.serial));
    edWieId2->setText(wieIdText(channel.id));
}

// Set and Get share one command: an empty payload only asks, while the store record also writes
// the ID. Any reply that is not 15 bytes returns nullopt and shows nothing.
QCoro::Task<> WiegandPage::exchangeChannel2(QByteArray payload)
{
    co_await runCommand(m_host, Command { kCmdWieChannel2Id, payload }, [this](const Transaction &t) -> std::optional<QString> {
        const auto channel = decodeWieChannel2(t.ReplyBuffer(), t.ReplyCount());
        if (!channel)
            return std::nullopt;
        showChannel2(*channel);
        return QString();
    });
}

QCoro::Task<> WiegandPage::btnWieIDClick()
{
    FieldReader in(m_host);
    // The range check bounds the value to 0-65535, so the cast loses nothing.
    const auto id = static_cast<quint16>(in.number(edWieId2->text(), QString::fromLatin1(kChannel2IdCaption), 0, 65535));
    if (in.refused())
        co_return;
    co_await exchangeChannel2(wieChannel2IdPayload(id));
}

QCoro::Task<> WiegandPage::btnWieGetIDClick()
{
    co_await exchangeChannel2(QByteArray());
}

void WiegandPage::setLinkControlsEnabled(bool enabled)
{
    // Controls missing from the host are skipped; the channel 2 group is disabled with them while
    // the test runs.
    for (const char *name : { "pcPort", "btnConnect" }) {
        if (auto *w = m_host.control<QWidget>(QString::fromLatin1(name)))
            w->setEnabled(enabled);
    }
    gbWieID->setEnabled(enabled);
}

void WiegandPage::paintPanels(const QColor &color)
{
    for (QLabel *panel : pnWieCard)
        setPanelColor(panel, color);
}

quint16 WiegandPage::outputMask() const
{
    // Bit k stands for DO(k+1). For example, DO1 and DO3 checked give 0x0005.
    quint16 mask = 0;
    for (int k = 0; k < 4; ++k) {
        if (chkWieDo[k]->isChecked())
            mask |= static_cast<quint16>(1U << k);
    }
    return mask;
}

QCoro::Task<> WiegandPage::btnWieCardClick()
{
    // A second press only clears the flag and resets the caption. The running coroutine sees this
    // at its loop check, then reports and calls finish.
    if (m_testRunning) {
        btnWieCard->setText(m_host.Text(kTextAutoRead));
        m_testRunning = false;
        co_return;
    }
    if (m_host.RefuseIfLinkHeld())
        co_return;
    setLinkControlsEnabled(false);
    OutputCounters &counters = m_host.counters();
    // Clears any countdown left from an earlier run, so it cannot uncheck the outputs early.
    counters.OutputHoldPasses = 0;
    for (QLabel *panel : pnWieCard)
        panel->clear();
    btnWieCard->setText(m_host.Text(kTextCancelRead));
    m_testRunning = true;

    // Tracks destruction of the page across every await; once it is gone the coroutine returns
    // without touching members.
    QPointer<WiegandPage> alive(this);
    // Used after an open failure and after the loop. It is not used for Gone, because the page no
    // longer exists then.
    const auto finish = [this] {
        btnWieCard->setText(m_host.Text(kTextAutoRead));
        m_testRunning = false;
        setLinkControlsEnabled(true);
    };
    switch (co_await beginHeldLoop(m_host, alive.data(), 200)) {
    case HeldLoopStart::Gone:
        co_return;
    case HeldLoopStart::OpenFailed:
        finish();
        co_return;
    case HeldLoopStart::Held:
        break;
    }
    Transaction &t = m_host.transaction();
    bool answered = false;
    // Also ends when the host asks to close; the result is still reported below.
    while (m_testRunning && !m_host.CloseRequested()) {
        bringToFront(this);
        // Read on every pass, so edits apply during a run. Text that is not a number in 0-65535
        // falls back to 20 passes.
        const int hold = static_cast<int>(parseNumber(edWieTestDelay->text(), 0, 65535).value_or(kFallbackHoldPasses));
        // When the countdown reaches 0, each checked DO box is unchecked. Its toggled handler sets
        // DoChangeCounter, so this same pass sends the new mask.
        if (counters.OutputHoldPasses > 0) {
            --counters.OutputHoldPasses;
            if (counters.OutputHoldPasses == 0) {
                for (QCheckBox *box : chkWieDo)
                    box->setChecked(false);
            }
        }
        co_await pauseMs(kPassPauseMs);
        if (!alive)
            co_return;
        const bool ok = co_await t.TransactCommand(kCmdWiePoll, QByteArray());
        if (!alive)
            co_return;
        bool readShown = false;
        // A reply above count 14 is a status and marks the test as answered. Repainting all panels
        // blue removes the last yellow.
        if (ok && t.ReplyCount() > kPollStatusAbove) {
            answered = true;
            paintPanels(kSkyBlue);
            if (const auto read = decodePollRead(t.ReplyBuffer(), t.ReplyCount())) {
                readShown = true;
                paintPanels(kSkyBlue);
                // Panel -1 is a channel the test does not show, so the read is dropped, although
                // the after-read pause still applies.
                if (read->panel >= 0) {
                    setPanelColor(pnWieCard[read->panel], kReadYellow);
                    pnWieCard[read->panel]->setText(read->text);
                    // For example, a CH1 read on a two-output model gives 0x03: DO1 and DO2 are
                    // checked, which sets DoChangeCounter, and the hold countdown starts at the
                    // box's value.
                    const quint8 pulse = chkWieDoTest->isChecked() ? pulsedOutputs(read->panel, m_host.identity().DeviceIoCount) : 0;
                    if (pulse != 0) {
                        for (int k = 0; k < 4; ++k) {
                            if (pulse & (1U << k))
                                chkWieDo[k]->setChecked(true);
                        }
                        counters.OutputHoldPasses = hold;
                    }
                }
            }
        }
        // Sends at most once per pass, however many boxes changed since the last send.
        if (counters.DoChangeCounter > 0) {
            counters.DoChangeCounter = 0;
            co_await t.TransactCommand(kCmdWieOutputs, wieOutputsPayload(outputMask()));
            if (!alive)
                co_return;
        }
        if (readShown) {
            co_await pauseMs(kAfterReadPauseMs);
            if (!alive)
                co_return;
        }
    }
    // The run counts as successful if any pass got a status reply; success or failure is reported
    // once, at the end.
    if (answered)
        m_host.CommandSucceeded();
    else
        m_host.CommandFailed();
    finish();
}

} // namespace q3l
