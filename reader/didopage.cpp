/*
 * Builds the "DI/DO" page: one group edits the reader's input/output configuration, and another
 * shows live input lamps and drives the outputs. Each row of sixteen check boxes maps to a 16-bit
 * mask, with bit k for box k+1, through rowMask and setRowMask. The Set, Get, Set DO and test
 * handlers send those masks with runCommand or with a held-link loop, then paint the decoded reply
 * back into the boxes and lamps. The output boxes share the host's DoChangeCounter with the test
 * loop, which holds off copying the reader's output state just after a box changes. While the test
 * runs, it locks the controls that could start other traffic until its final wrapper runs.
 */
#include "didopage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "commandhost.h"
#include "dido.h"
#include "transaction.h"

namespace q3l {

namespace {
// Lamp colours: a set input bit paints white and a clear bit paints red. The grey marks a lamp
// that no reply has painted yet.
const QColor kLampOn = Qt::white;
const QColor kLampOff = Qt::red;
const QColor kLampUnknown = QColor(0xC0, 0xC0, 0xC0);
// Boxes and lamps per grid line, so each sixteen-channel row spans two lines.
constexpr int kPerLine = 8;

// Sets bit k when box k+1 is checked; with boxes 1 and 3 checked the mask is 0x0005.
quint16 rowMask(const DidoPage::Row &row)
{
    quint16 mask = 0;
    for (int k = 0; k < kIoChannels; ++k) {
        if (row[static_cast<std::size_t>(k)]->isChecked())
            mask |= static_cast<quint16>(1u << k);
    }
    return mask;
}

// The inverse of rowMask: box k+1 takes bit k. Each box whose state changes emits toggled, so on
// the output row this also re-arms DoChangeCounter.
void setRowMask(const DidoPage::Row &row, quint16 mask)
{
    for (int k = 0; k < kIoChannels; ++k)
        row[static_cast<std::size_t>(k)]->setChecked((mask >> k) & 1u);
}

// Only the first box decides: if it is checked, all sixteen are cleared; if not, all sixteen are
// checked (0xFFFF), whatever the other boxes hold.
void toggleRow(const DidoPage::Row &row)
{
    setRowMask(row, row[0]->isChecked() ? 0 : 0xFFFF);
}

// Sixteen boxes named prefix1 to prefix16, captioned caption1 to caption16, eight to a line.
DidoPage::Row makeRow(QWidget *parent, QGridLayout *grid, int line, const QString &prefix, const QString &caption)
{
    DidoPage::Row row {};
    for (int k = 0; k < kIoChannels; ++k) {
        auto *box = makeCheck(parent, prefix + QString::number(k + 1), caption + QString::number(k + 1));
        row[static_cast<std::size_t>(k)] = box;
        grid->addWidget(box, line + k / kPerLine, 1 + k % kPerLine);
    }
    return row;
}

// A control the host does not find under that name is left alone.
void setEnabledByName(CommandHost &host, const char *name, bool enabled)
{
    if (auto *w = host.control<QWidget>(QString::fromLatin1(name)))
        w->setEnabled(enabled);
}
} // namespace

// Both groups are built into content() before they are stacked; the stretch keeps them at the top.
DidoPage::DidoPage(CommandHost &host, QWidget *parent)
    : Page(QStringLiteral("tsDIDO"), parent)
    , m_host(host)
{
    auto *layout = new QVBoxLayout(content());
    buildNoNc(content());
    buildTest(content());
    layout->addWidget(gbDIDONoNc);
    layout->addWidget(gbDIDOTest);
    layout->addStretch(1);
}

void DidoPage::buildNoNc(QWidget *parent)
{
    gbDIDONoNc = makeGroup(parent, QStringLiteral("gbDIDONoNc"), QStringLiteral("DI NO/NC"));
    auto *grid = new QGridLayout(gbDIDONoNc);
    grid->setVerticalSpacing(2);

    // The two modes exist in the setting but are not offered.
    cmbDIMode = new QComboBox(gbDIDONoNc);
    cmbDIMode->setObjectName(QStringLiteral("cmbDIMode"));
    cmbDIMode->addItems({ QStringLiteral("Normal"), QStringLiteral("Hold") });
    cmbDOMode = new QComboBox(gbDIDONoNc);
    cmbDOMode->setObjectName(QStringLiteral("cmbDOMode"));
    cmbDOMode->addItems({ QStringLiteral("Normal"), QStringLiteral("Restore") });
    auto *lblDIMode = makeLabel(gbDIDONoNc, QStringLiteral("lblDIMode"), QStringLiteral("DI Mode:"));
    auto *lblDOMode = makeLabel(gbDIDONoNc, QStringLiteral("lblDOMode"), QStringLiteral("DO Mode:"));
    // Though hidden, the two lists still take part: Set reads their indexes and showIoConfig
    // selects the reader's values in them.
    for (QWidget *w : std::initializer_list<QWidget *> { cmbDIMode, cmbDOMode, lblDIMode, lblDOMode })
        w->setVisible(false);

    chkDI1DoAll = makeCheck(gbDIDONoNc, QStringLiteral("chkDI1DoAll"), QStringLiteral("DI1 ALL DO ON"));
    chkDI2DoLink = makeCheck(gbDIDONoNc, QStringLiteral("chkDI2DoLink"), QStringLiteral("DI2 LINK DO ON"));
    auto *btnDI = makeButton(gbDIDONoNc, QStringLiteral("btnDINONC"), QStringLiteral("DI"));
    auto *btnDO = makeButton(gbDIDONoNc, QStringLiteral("btnDONONC"), QStringLiteral("DO"));
    auto *btnLink = makeButton(gbDIDONoNc, QStringLiteral("btnDIDOLink"), QStringLiteral("LINK"));
    auto *btnSet = makeButton(gbDIDONoNc, QStringLiteral("btnSetDIDONoNc"), QStringLiteral("Set"));
    auto *btnGet = makeButton(gbDIDONoNc, QStringLiteral("btnGetDIDONoNc"), QStringLiteral("Get"));

    grid->addWidget(makeLabel(gbDIDONoNc, QStringLiteral("lblDINoNc"), QStringLiteral("DI NO/NC:")), 0, 0);
    chkDI = makeRow(gbDIDONoNc, grid, 0, QStringLiteral("chkDI"), QStringLiteral("DI"));
    grid->addWidget(btnDI, 0, 1 + kPerLine);
    grid->addWidget(makeLabel(gbDIDONoNc, QStringLiteral("lblDONoNc"), QStringLiteral("DO NO/NC:")), 2, 0);
    chkDON = makeRow(gbDIDONoNc, grid, 2, QStringLiteral("chkDON"), QStringLiteral("DO"));
    grid->addWidget(btnDO, 2, 1 + kPerLine);
    grid->addWidget(makeLabel(gbDIDONoNc, QStringLiteral("lblDILinkDo"), QStringLiteral("DI LINK DO:")), 4, 0);
    chkLINK = makeRow(gbDIDONoNc, grid, 4, QStringLiteral("chkLINK"), QStringLiteral("L"));
    grid->addWidget(btnLink, 4, 1 + kPerLine);

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(chkDI1DoAll);
    bottom->addWidget(chkDI2DoLink);
    bottom->addWidget(lblDIMode);
    bottom->addWidget(cmbDIMode);
    bottom->addWidget(lblDOMode);
    bottom->addWidget(cmbDOMode);
    bottom->addStretch(1);
    bottom->addWidget(btnSet);
    bottom->addWidget(btnGet);
    // The bottom line spans all ten columns: the label column, eight box columns and the button
    // column.
    grid->addLayout(bottom, 6, 0, 1, 2 + kPerLine);

    // The void handlers connect directly; the coroutine handlers are started from lambdas that
    // drop the task they return.
    connect(btnDI, &QPushButton::clicked, this, &DidoPage::btnDINONCClick);
    connect(btnDO, &QPushButton::clicked, this, &DidoPage::btnDONONCClick);
    connect(btnLink, &QPushButton::clicked, this, &DidoPage::btnDIDOLinkClick);
    connect(btnSet, &QPushButton::clicked, this, [this] { btnSetDIDONoNcClick(); });
    connect(btnGet, &QPushButton::clicked, this, [this] { btnGetDIDONoNcClick(); });
}

void DidoPage::buildTest(QWidget *parent)
{
    gbDIDOTest = makeGroup(parent, QStringLiteral("gbDIDOTest"), QStringLiteral("DI/DO test"));
    auto *grid = new QGridLayout(gbDIDOTest);
    grid->setVerticalSpacing(2);

    grid->addWidget(makeLabel(gbDIDOTest, QStringLiteral("lblDIState"), QStringLiteral("DI:")), 0, 0);
    for (int k = 0; k < kIoChannels; ++k) {
        auto *lamp = new ShapeIndicator(gbDIDOTest);
        lamp->setObjectName(QStringLiteral("shDI%1").arg(k + 1));
        lamp->setColor(kLampUnknown);
        shDI[static_cast<std::size_t>(k)] = lamp;
        auto *cell = new QHBoxLayout;
        cell->setSpacing(2);
        cell->addWidget(lamp);
        cell->addWidget(new QLabel(QString::number(k + 1), gbDIDOTest));
        cell->addStretch(1);
        grid->addLayout(cell, k / kPerLine, 1 + k % kPerLine);
    }
    grid->addWidget(makeLabel(gbDIDOTest, QStringLiteral("lblDOState"), QStringLiteral("DO:")), 2, 0);
    chkDO = makeRow(gbDIDOTest, grid, 2, QStringLiteral("chkDO"), QStringLiteral("DO"));

    btnSetDO = makeButton(gbDIDOTest, QStringLiteral("btnSetDO"), QStringLiteral("Set DO"));
    btnTestDIDO = makeButton(gbDIDOTest, QStringLiteral("btnTestDIDO"), QStringLiteral("Auto DI/DO test"));
    auto *btnDoToggle = makeButton(gbDIDOTest, QStringLiteral("btnDoToggle"), QStringLiteral("Toggle"));
    // The delay in milliseconds is read afresh on each test pass, so an edit applies from the next
    // pass.
    edAutoDelay = makeEdit(gbDIDOTest, QStringLiteral("edAutoDelay"), QStringLiteral("100"), 4);
    edAutoDelay->setMaximumWidth(edAutoDelay->minimumWidth());
    chkDoDemo = makeCheck(gbDIDOTest, QStringLiteral("chkDoDemo"), QStringLiteral("Demo"));
    chkDoInv = makeCheck(gbDIDOTest, QStringLiteral("chkDoInv"), QStringLiteral("Inv"));

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(makeLabel(gbDIDOTest, QStringLiteral("lblAutoDelay"), QStringLiteral("Delay:")));
    bottom->addWidget(edAutoDelay);
    bottom->addWidget(makeLabel(gbDIDOTest, QStringLiteral("lblAutoDelayUnit"), QStringLiteral("ms")));
    bottom->addSpacing(12);
    bottom->addWidget(chkDoDemo);
    bottom->addWidget(chkDoInv);
    bottom->addStretch(1);
    bottom->addWidget(btnDoToggle);
    bottom->addWidget(btnSetDO);
    bottom->addWidget(btnTestDIDO);
    grid->addLayout(bottom, 4, 0, 1, 1 + kPerLine);

    // Every change of an output box, by the user or by the program, makes the loops send the
    // outputs and holds off copying the reader's state into the boxes.
    for (QCheckBox *box : chkDO)
        connect(box, &QCheckBox::toggled, this, [this] { m_host.counters().DoChangeCounter = 3; });
    // Demo and Inv change what the demo step writes into the boxes, so toggling either also counts
    // as an output change.
    for (QCheckBox *box : { chkDoDemo, chkDoInv })
        connect(box, &QCheckBox::toggled, this, [this] { m_host.counters().DoChangeCounter = 3; });

    connect(btnSetDO, &QPushButton::clicked, this, [this] { btnSetDOClick(); });
    connect(btnTestDIDO, &QPushButton::clicked, this, [this] { btnTestDIDOClick(); });
    connect(btnDoToggle, &QPushButton::clicked, this, &DidoPage::btnDoToggleClick);
}

// The two mode values go through selectIfListed, while the two flags and the three masks are
// written directly.
void DidoPage::showIoConfig(const IoConfig &config)
{
    selectIfListed(cmbDIMode, config.inputMode);
    selectIfListed(cmbDOMode, config.outputMode);
    chkDI1DoAll->setChecked(config.input1AllOutputs);
    chkDI2DoLink->setChecked(config.input2LinksOutputs);
    setRowMask(chkDI, config.inputNormallyClosed);
    setRowMask(chkDON, config.outputNormallyClosed);
    setRowMask(chkLINK, config.inputLinks);
}

// Reads the two hidden lists through FieldReader first; if it refuses either, nothing is sent.
// Otherwise the boxes are packed into three masks, and the reply, which holds what the reader
// stored, is decoded and shown, so the boxes end up reflecting the reader rather than the user's
// edit.
QCoro::Task<> DidoPage::btnSetDIDONoNcClick()
{
    FieldReader in(m_host);
    IoConfig config;
    config.inputMode = in.listIndex(cmbDIMode, m_host.Text(319));
    config.outputMode = in.listIndex(cmbDOMode, m_host.Text(322));
    if (in.refused())
        co_return;
    config.input1AllOutputs = chkDI1DoAll->isChecked();
    config.input2LinksOutputs = chkDI2DoLink->isChecked();
    config.inputNormallyClosed = rowMask(chkDI);
    config.outputNormallyClosed = rowMask(chkDON);
    config.inputLinks = rowMask(chkLINK);
    // The callback yields nullopt when the reply does not decode, and an empty string once the
    // reply has been shown.
    co_await runCommand(m_host, Command { kCmdIoConfig, encodeIoConfig(config) }, [this](const Transaction &t) -> std::optional<QString> {
        const auto stored = decodeIoConfig(t.ReplyBuffer(), t.ReplyCount());
        if (!stored)
            return std::nullopt;
        showIoConfig(*stored);
        return QString();
    });
}

QCoro::Task<> DidoPage::btnGetDIDONoNcClick()
{
    // An empty payload asks the reader for its stored configuration instead of writing one.
    co_await runCommand(m_host, Command { kCmdIoConfig, QByteArray() }, [this](const Transaction &t) -> std::optional<QString> {
        const auto config = decodeIoConfig(t.ReplyBuffer(), t.ReplyCount());
        if (!config)
            return std::nullopt;
        showIoConfig(*config);
        return QString();
    });
}

void DidoPage::btnDINONCClick()
{
    toggleRow(chkDI);
}

void DidoPage::btnDONONCClick()
{
    toggleRow(chkDON);
}

void DidoPage::btnDIDOLinkClick()
{
    toggleRow(chkLINK);
}

void DidoPage::btnDoToggleClick()
{
    toggleRow(chkDO);
}

// Bit k lights lamp k+1: inputs 0x0003 paint lamps 1 and 2 white and the other fourteen red.
void DidoPage::paintLamps(quint16 inputs)
{
    for (int k = 0; k < kIoChannels; ++k)
        shDI[static_cast<std::size_t>(k)]->setColor(((inputs >> k) & 1u) ? kLampOn : kLampOff);
}

// Sends the boxes' mask once. The reply's input bits paint the lamps and its output bits overwrite
// the boxes; any box that changes there re-arms DoChangeCounter through its toggled signal.
QCoro::Task<> DidoPage::btnSetDOClick()
{
    co_await runCommand(
        m_host, Command { kCmdIoState, encodeOutputSet(rowMask(chkDO)) }, [this](const Transaction &t) -> std::optional<QString> {
            const auto state = decodeIoState(t.ReplyBuffer(), t.ReplyCount());
            if (!state)
                return std::nullopt;
            paintLamps(state->inputs);
            setRowMask(chkDO, state->outputs);
            return QString();
        });
}

// The test button itself is not touched, so a second press can still stop the loop. pcPort,
// btnConnect and btnSetDO2 are looked up by name through the host.
void DidoPage::lockForTest(bool locked)
{
    for (const char *name : { "pcPort", "btnConnect", "btnSetDO2" })
        setEnabledByName(m_host, name, !locked);
    gbDIDONoNc->setEnabled(!locked);
    btnSetDO->setEnabled(!locked);
}

void DidoPage::showTestCaption()
{
    // The caption follows m_testActive, so each change of that flag is followed by a call here;
    // the copy has its own fixed idle caption.
    btnTestDIDO->setText(m_host.Text(m_testActive ? 334 : 331));
    // The copy on the SID Card page shows the cancel text while the test runs.
    if (auto *copy = m_host.control<QPushButton>(QStringLiteral("btnTestDIDO2")))
        copy->setText(m_testActive ? m_host.Text(334) : QStringLiteral("Test DI/DO"));
}

void DidoPage::retranslate()
{
    showTestCaption();
}

// Uses two flags. A second press clears m_testRunning to end the loop, but m_testActive stays set
// until finish. A press during the wind-down therefore stops at the m_testActive check and starts
// nothing.
QCoro::Task<> DidoPage::btnTestDIDOClick()
{
    if (m_testRunning) {
        // A second press: the loop ends after the pass in progress.
        m_testRunning = false;
        co_return;
    }
    if (m_testActive || m_host.RefuseIfLinkHeld())
        co_return;

    lockForTest(true);
    // Arming the counter here keeps the first three decoded replies from overwriting the boxes the
    // user set before starting.
    m_host.counters().DoChangeCounter = 3;
    m_testRunning = true;
    m_testActive = true;
    showTestCaption();
    // lastSent starts at zero, so a non-zero row is sent on the first pass. An all-clear row is
    // only read until a box changes.
    quint16 lastSent = 0;
    bool success = false;

    // Every resume below checks alive; if the page was destroyed during an await, the coroutine
    // returns without touching members.
    QPointer<DidoPage> alive(this);
    // finish undoes the start in order: the flags, then the caption, then the locks.
    const auto finish = [this] {
        m_testRunning = false;
        m_testActive = false;
        showTestCaption();
        lockForTest(false);
    };
    // The window stays usable so that this button can stop the test; every other command is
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
    while (m_testRunning && !m_host.CloseRequested()) {
        bringToFront(this);
        // In demo mode, each pass first rewrites the boxes with demoStep's next pattern. Whenever
        // that pattern differs, the box changes re-arm DoChangeCounter, so the reply's outputs are
        // not copied back.
        if (chkDoDemo->isChecked())
            setRowMask(chkDO, demoStep(rowMask(chkDO), chkDoInv->isChecked(), m_host.identity().DeviceIoCount));
        // The mask is taken before the pause, so box changes made during the pause wait for the
        // next pass.
        const quint16 outputs = rowMask(chkDO);
        co_await pauseMs(pollDelayMs(edAutoDelay->text(), 100));
        if (!alive)
            co_return;
        // Outputs unchanged since they were last sent: only read. Otherwise send them once.
        QByteArray payload;
        // Example: boxes 0x0005 with lastSent 0 are sent and remembered; the next pass with 0x0005
        // sends an empty payload, which only reads the state.
        if (outputs != lastSent) {
            lastSent = outputs;
            payload = encodeOutputSet(outputs);
        }
        const bool ok = co_await t.TransactCommand(kCmdIoState, payload);
        if (!alive)
            co_return;
        // A failed transaction or an undecodable reply skips the lamps and the success mark, and
        // the loop carries on with the next pass.
        const auto state = ok ? decodeIoState(t.ReplyBuffer(), t.ReplyCount()) : std::nullopt;
        if (!state)
            continue;
        paintLamps(state->inputs);
        // After a change of the boxes the reader's output state is copied only three passes
        // later, so that a change is not undone by a reply that predates it.
        int &changed = m_host.counters().DoChangeCounter;
        // Example: a toggle sets the counter to 3; the next three decoded passes count it down to
        // 2, 1 and 0, and the fourth copies the reader's outputs.
        if (changed > 0)
            --changed;
        else
            setRowMask(chkDO, state->outputs);
        // One decoded reply is enough for the whole run to be reported as a success.
        success = true;
    }
    if (success)
        m_host.CommandSucceeded();
    else
        m_host.CommandFailed();
    finish();
}

} // namespace q3l
