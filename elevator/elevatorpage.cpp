/*
 * Builds the elevator page as two tabs, one per call form, each with a hex box per frame field, a
 * wait box, send and set buttons and TX/RX boxes; the multiple-floor tab adds the lift-size
 * buttons, the floor-bitmap box and 42 floor boxes that keep the bitmap text in step. Boxes are
 * laid out and sized for the 64-floor widths, but a frame is read with the widths of the current
 * lift size. Each button reads its tab through a FieldReader into a frame and hands it to runCall,
 * which opens the command, shows TX, pauses, transacts and shows the reply. Retrieve decodes the
 * stored mode and fills the matching tab.
 */
#include "elevatorpage.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <utility>

#include "commandhost.h"
#include "transaction.h"

namespace q3l {

namespace {

// Text ids of this page's own messages.
enum ElevatorMessage {
    // Used only for a field whose caption is repeated: %1 is the caption, %2 its byte offset in
    // the frame.
    TextFrameByte = 1500, // %1 (frame byte %2)
    TextFrameBytes = 1503, // %1 (frame bytes %2-%3)
};

// A field's box and its label; fields of a pair ("Address" "device type") also name the
// pair. The captions are the same in every language.
struct FieldSpec {
    // Null when the field stands alone; a non-null group is shown once before the first field of
    // its pair.
    const char *group;
    // May start with a blank (" lcation"); the refusal caption trims it.
    const char *label;
};

// The seven header fields 0 to 6, shared by both forms and chosen for any field below
// FieldHeaderEnd.
constexpr FieldSpec kHeaderSpecs[] = {
    { nullptr, "Identifier" },
    { nullptr, "Length" },
    { "Address", "device type" },
    { "Address", "device number" },
    { "Sender", "device type" },
    { "Sender", "device number" },
    { nullptr, "Reserve" },
};
// Object names of the header boxes; the multiple-floor tab's names end in 2 so the two tabs' names
// differ.
constexpr const char *kSingleHeaderBoxes[]
    = { "edEvIdentifier", "edEvLength", "edEvAddrDevType", "edEvAddrDevNum", "edEvSendDevType", "edEvSendDevNum", "edEvRes1" };
constexpr const char *kMultiHeaderBoxes[]
    = { "edEvIdentifier2", "edEvLength2", "edEvAddrDevType2", "edEvAddrDevNum2", "edEvSendDevType2", "edEvSendDevNum2", "edEvRes2" };

// Fields 7 to 23, which makes the single-floor frame 24 fields.
constexpr FieldSpec kSingleDataSpecs[] = {
    { nullptr, "Command No." },
    { nullptr, "Data length" },
    { nullptr, "Terminal No." },
    { "Verification", "type" },
    { "Verification", " lcation" },
    { nullptr, "Hall call" },
    { nullptr, "Reserve" },
    { nullptr, "Boarding floor" },
    { nullptr, "Destination floor" },
    { nullptr, "Board F/R" },
    { nullptr, "Dest F/R" },
    { nullptr, "call attribute" },
    { nullptr, "Nonstop op" },
    { nullptr, "Call mode" },
    { nullptr, "Sequence No." },
    { nullptr, "Reserve" },
    { nullptr, "Reserve" },
};
// Fields 7 to 24: "Front len" lands at 22 (FieldFrontLength) and "floor" at 24 (FieldFloorBitmap),
// 25 fields in all.
constexpr FieldSpec kMultiDataSpecs[] = {
    { nullptr, "Command No." },
    { nullptr, "Data length" },
    { nullptr, "Terminal No." },
    { "Verification", "type" },
    { "Verification", " lcation" },
    { nullptr, "Hall call" },
    { nullptr, "Reserve" },
    { nullptr, "Boarding floor" },
    { nullptr, "Reserve" },
    { nullptr, "Board F/R" },
    { nullptr, "Reserve" },
    { nullptr, "call attribute" },
    { nullptr, "Nonstop op" },
    { nullptr, "Call mode" },
    { nullptr, "Sequence No." },
    { nullptr, "Front len" },
    { nullptr, "Rear len" },
    { nullptr, "floor" },
};

// Where the fields sit on a tab: rows of field indices (frame order); the floor bitmap has a
// row of its own with the lift size.
const QList<QList<int>> kFieldRows
    = { { 0, 1, 6 }, { 2, 3, 4, 5 }, { 7, 8, 9 }, { 10, 11, 12, 13 }, { 14, 15, 16, 17 }, { 18, 19, 20, 21 }, { 22, 23 } };

// The column after the last field column; buildTab gives it the stretch so the fields stay packed
// to the left.
constexpr int kFieldColumns = 4;
// 42 floor boxes in rows of 14 make three rows.
constexpr int kFloorColumns = 14;
// Wait after TX is shown and before the transaction starts.
constexpr int kCallPauseMs = 200;

// Two nulls match, a null and a text never do, and two texts match on their Latin-1 contents.
bool sameText(const char *a, const char *b)
{
    return (!a && !b) || (a && b && QLatin1String(a) == QLatin1String(b));
}

// Both group and label must match, so "Verification type" differs from "Address device type".
bool sameCaption(const FieldSpec &a, const FieldSpec &b)
{
    return sameText(a.group, b.group) && sameText(a.label, b.label);
}

// A box for a field of so many hexadecimal digits, as wide as they need.
QLineEdit *hexBox(QWidget *parent, const QString &name, int digits)
{
    auto *edit = makeEdit(parent, name, QString(), digits);
    limitTyping(edit, digits, true);
    // Fixes the box at its minimum width so the grid cannot stretch it past its digits.
    edit->setFixedWidth(edit->minimumWidth());
    return edit;
}

// Below FieldHeaderEnd the shared header table; above it, the form's table at field minus 7. The
// field must be below the form's field count, since neither table is bounds-checked.
FieldSpec fieldSpec(CallForm form, int field)
{
    if (field < FieldHeaderEnd)
        return kHeaderSpecs[field];
    return form == CallForm::SingleFloor ? kSingleDataSpecs[field - FieldHeaderEnd] : kMultiDataSpecs[field - FieldHeaderEnd];
}

// Data fields are numbered from 1: field 7 gives "edEvDat1" or "edEvMDat1", field 24 gives
// "edEvMDat18".
QString boxName(CallForm form, int field)
{
    if (field < FieldHeaderEnd)
        return QString::fromLatin1(form == CallForm::SingleFloor ? kSingleHeaderBoxes[field] : kMultiHeaderBoxes[field]);
    const int n = field - FieldHeaderEnd + 1;
    return form == CallForm::SingleFloor ? QStringLiteral("edEvDat%1").arg(n) : QStringLiteral("edEvMDat%1").arg(n);
}

} // namespace

ElevatorPage::ElevatorPage(CommandHost &host, QWidget *parent)
    : Page(QStringLiteral("tsElevator"), parent)
    , m_host(host)
{
    auto *layout = new QVBoxLayout(content());
    layout->setContentsMargins(4, 4, 4, 4);
    pcEv = new QTabWidget(content());
    pcEv->setObjectName(QStringLiteral("pcEv"));
    // Set before buildTab, which chooses tables, names and widths by the tab's form.
    m_single.form = CallForm::SingleFloor;
    m_multi.form = CallForm::MultipleFloors;
    buildTab(m_single, QStringLiteral("tsEv1"), QStringLiteral("單一樓層"));
    buildTab(m_multi, QStringLiteral("tsEv2"), QStringLiteral("多樓層"));

    auto *btnGetEv = makeButton(content(), QStringLiteral("btnGetEv"), QStringLiteral("取回"));
    connect(btnGetEv, &QPushButton::clicked, this, [this] { btnGetEvClick(); });
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnGetEv);
    buttons->addStretch(1);

    layout->addWidget(pcEv);
    layout->addLayout(buttons);
    layout->addStretch(1);

    // "64 F" from the start, with the values that go with it: the first frame states the
    // length it has.
    showFields(m_single, defaultCallFields(CallForm::SingleFloor, LiftSize::Floors64));
    // Checked before the toggled handlers are connected, so no setLiftSize runs here; the 64-floor
    // defaults are written directly on the next line.
    rbEl64F->setChecked(true);
    showFields(m_multi, defaultCallFields(CallForm::MultipleFloors, LiftSize::Floors64));
    // toggled fires for the button going off as well; only the one turned on applies its size.
    connect(rbEl32F, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            rbEl32FClick();
    });
    connect(rbEl64F, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            rbEl64FClick();
    });
    // Any floor box rebuilds the whole bitmap from all boxes.
    for (QCheckBox *box : std::as_const(m_floorBoxes))
        connect(box, &QCheckBox::toggled, this, [this] { chkEv1Click(); });
}

void ElevatorPage::buildTab(CallTab &tab, const QString &pageName, const QString &caption)
{
    tab.page = new QWidget(pcEv);
    tab.page->setObjectName(pageName);
    pcEv->addTab(tab.page, caption);
    auto *grid = new QGridLayout(tab.page);
    grid->setContentsMargins(6, 4, 6, 4);
    grid->setVerticalSpacing(2);

    // The field count is taken from the 64-floor form; the header gives 25 multiple-floor fields
    // without regard to lift size.
    const int fieldCount = static_cast<int>(callFieldWidths(tab.form, LiftSize::Floors64).size());
    // Sized first so fieldBox and buildFloors can store each box at its field index.
    tab.fields.resize(fieldCount);
    int row = 0;
    for (const QList<int> &fields : kFieldRows) {
        for (int column = 0; column < fields.size(); ++column)
            fieldBox(tab, grid, row, column, fields[column]);
        ++row;
    }
    // The multiple-floor tab has its wait box and buttons on the lift-size row.
    QHBoxLayout *actions = nullptr;
    // The lift-size row and the floor-box grid below it take two grid rows.
    if (tab.form == CallForm::MultipleFloors) {
        actions = buildFloors(grid, row);
        row += 2;
    }

    // Place of each field in the frame, told by a refusal when its caption is not unique.
    const QList<int> widths = callFieldWidths(tab.form, LiftSize::Floors64);
    int at = 0;
    // Byte places run on from the widths: a 2-byte field after 10 bytes gets firstByte 10 and
    // lastByte 11.
    for (int i = 0; i < fieldCount; ++i) {
        FieldBox &box = tab.fields[i];
        box.firstByte = at;
        box.lastByte = at + widths[i] - 1;
        at += widths[i];
        // In the single-floor tab this flags the four "Reserve" fields (6, 13, 22 and 23), so a
        // refusal names them by byte.
        for (int j = 0; j < fieldCount; ++j) {
            if (j != i && sameCaption(fieldSpec(tab.form, i), fieldSpec(tab.form, j)))
                box.captionRepeated = true;
        }
    }

    buildTraffic(tab, grid, row, actions);
    grid->setColumnStretch(kFieldColumns, 1);
    // An empty row below the last one takes the spare height.
    grid->setRowStretch(grid->rowCount(), 1);
}

QLineEdit *ElevatorPage::fieldBox(CallTab &tab, QGridLayout *layout, int row, int column, int field)
{
    const FieldSpec spec = fieldSpec(tab.form, field);
    const QString name = boxName(tab.form, field);
    // Sized by the 64-floor widths, so each box fits its widest form.
    const int width = callFieldWidths(tab.form, LiftSize::Floors64).at(field);
    auto *edit = hexBox(tab.page, name, 2 * width);

    auto *cell = new QHBoxLayout;
    cell->setSpacing(4);
    // The pair's name once, in front of its first field on the row.
    const bool pairStarts = spec.group && (column == 0 || !sameText(fieldSpec(tab.form, field - 1).group, spec.group));
    if (pairStarts)
        cell->addWidget(makeLabel(tab.page, QStringLiteral("lbl%1Group").arg(name.mid(2)), QString::fromUtf8(spec.group)));
    cell->addWidget(makeLabel(tab.page, QStringLiteral("lbl%1").arg(name.mid(2)), QString::fromUtf8(spec.label)));
    cell->addStretch(1);
    cell->addWidget(edit);
    layout->addLayout(cell, row, column);

    FieldBox &box = tab.fields[field];
    box.edit = edit;
    // Pairs read as group and trimmed label, e.g. "Verification lcation".
    box.caption = spec.group ? QStringLiteral("%1 %2").arg(QString::fromUtf8(spec.group), QString::fromUtf8(spec.label).trimmed())
                             : QString::fromUtf8(spec.label);
    return edit;
}

QHBoxLayout *ElevatorPage::buildFloors(QGridLayout *layout, int row)
{
    QWidget *page = m_multi.page;
    auto *sizeRow = new QHBoxLayout;
    rbEl32F = new QRadioButton(QStringLiteral("32 F"), page);
    rbEl32F->setObjectName(QStringLiteral("rbEl32F"));
    rbEl64F = new QRadioButton(QStringLiteral("64 F"), page);
    rbEl64F->setObjectName(QStringLiteral("rbEl64F"));
    sizeRow->addWidget(rbEl32F);
    sizeRow->addWidget(rbEl64F);
    sizeRow->addSpacing(12);
    const FieldSpec spec = fieldSpec(CallForm::MultipleFloors, FieldFloorBitmap);
    const QString name = boxName(CallForm::MultipleFloors, FieldFloorBitmap);
    // Sized for the 64-floor bitmap of 8 bytes, 16 digits.
    auto *bitmap = hexBox(page, name, 2 * bitmapBytes(LiftSize::Floors64));
    sizeRow->addWidget(makeLabel(page, QStringLiteral("lbl%1").arg(name.mid(2)), QString::fromUtf8(spec.label)));
    sizeRow->addWidget(bitmap);
    // A column span of -1 runs the row to the grid's last column.
    layout->addLayout(sizeRow, row, 0, 1, -1);
    // kFieldRows holds no field 24; the bitmap box is registered here instead.
    FieldBox &box = m_multi.fields[FieldFloorBitmap];
    box.edit = bitmap;
    box.caption = QString::fromUtf8(spec.label);

    auto *floors = new QGridLayout;
    floors->setHorizontalSpacing(2);
    floors->setVerticalSpacing(0);
    for (int floor = 1; floor <= kFloorBoxes; ++floor) {
        auto *check = makeCheck(page, QStringLiteral("chkEv%1").arg(floor), QString::number(floor));
        // Floor 15 lands on row 1, column 0; m_floorBoxes[i] is floor i + 1.
        floors->addWidget(check, (floor - 1) / kFloorColumns, (floor - 1) % kFloorColumns);
        m_floorBoxes.append(check);
    }
    floors->setColumnStretch(kFloorColumns, 1);
    layout->addLayout(floors, row + 1, 0, 1, -1);
    // Returned so buildTraffic puts the wait box and buttons on this row.
    return sizeRow;
}

void ElevatorPage::buildTraffic(CallTab &tab, QGridLayout *layout, int row, QHBoxLayout *actions)
{
    const bool single = tab.form == CallForm::SingleFloor;
    const QString n = single ? QStringLiteral("1") : QStringLiteral("2");
    const QString trafficSuffix = single ? QString() : QStringLiteral("2");
    // Starts at "20"; sendTest takes it as a decimal from 0 to 99, so it fits the wait byte.
    tab.wait = makeEdit(tab.page, QStringLiteral("edEvWait") + n, QStringLiteral("20"), 2);
    tab.wait->setFixedWidth(tab.wait->minimumWidth());
    auto *send = single ? makeButton(tab.page, QStringLiteral("btnEvSendTestOne"), QStringLiteral("發送 [單一樓層]"))
                        : makeButton(tab.page, QStringLiteral("btnEvSendTestMult"), QStringLiteral("發送 [多樓層]"));
    auto *set = single ? makeButton(tab.page, QStringLiteral("btnEvSetOne"), QStringLiteral("設定模式 [單一樓層]"))
                       : makeButton(tab.page, QStringLiteral("btnEvSetMult"), QStringLiteral("設定模式 [多樓層]"));
    // The multiple-floor tab reuses the lift-size row; otherwise the actions get a row and row
    // moves past it so TX and RX go below.
    if (actions) {
        actions->addSpacing(24);
    } else {
        actions = new QHBoxLayout;
        layout->addLayout(actions, row++, 0, 1, -1);
    }
    actions->addWidget(makeLabel(tab.page, QStringLiteral("lblEvWait") + n, QStringLiteral("Wait:")));
    actions->addWidget(tab.wait);
    actions->addWidget(send);
    actions->addWidget(set);
    actions->addStretch(1);

    tab.tx = makeReadOnlyEdit(tab.page, QStringLiteral("edEvTx") + trafficSuffix);
    tab.rx = makeReadOnlyEdit(tab.page, QStringLiteral("edEvRx") + trafficSuffix);
    auto *traffic = new QGridLayout;
    traffic->addWidget(makeLabel(tab.page, QStringLiteral("lblEvTx") + trafficSuffix, QStringLiteral("TX :")), 0, 0);
    traffic->addWidget(tab.tx, 0, 1);
    traffic->addWidget(makeLabel(tab.page, QStringLiteral("lblEvRx") + trafficSuffix, QStringLiteral("RX :")), 1, 0);
    traffic->addWidget(tab.rx, 1, 1);
    layout->addLayout(traffic, row, 0, 1, -1);

    connect(send, &QPushButton::clicked, this, [this, single] { single ? btnEvSendTestOneClick() : btnEvSendTestMultClick(); });
    connect(set, &QPushButton::clicked, this, [this, single] { single ? btnEvSetOneClick() : btnEvSetMultClick(); });
}

LiftSize ElevatorPage::liftSize() const
{
    return rbEl32F->isChecked() ? LiftSize::Floors32 : LiftSize::Floors64;
}

LiftSize ElevatorPage::tabLiftSize(const CallTab &tab) const
{
    // The single-floor frame has no bitmap, so its widths are always read as 64 floors.
    return tab.form == CallForm::MultipleFloors ? liftSize() : LiftSize::Floors64;
}

void ElevatorPage::chkEv1Click()
{
    // Floors are numbered from 1. Checking 1 and 10 with 64 F gives bits 0 of byte 0 and 1 of byte
    // 1, text "0102000000000000".
    QList<int> floors;
    for (int i = 0; i < m_floorBoxes.size(); ++i) {
        if (m_floorBoxes[i]->isChecked())
            floors.append(i + 1);
    }
    m_multi.fields[FieldFloorBitmap].edit->setText(fieldText(floorBitmap(floors, liftSize())));
}

void ElevatorPage::rbEl32FClick()
{
    setLiftSize(LiftSize::Floors32);
}

void ElevatorPage::rbEl64FClick()
{
    setLiftSize(LiftSize::Floors64);
}

void ElevatorPage::setLiftSize(LiftSize size)
{
    // Floors above 32 exist only in the large lift; a size change starts them unchecked.
    for (int floor = 33; floor <= kFloorBoxes; ++floor) {
        QCheckBox *box = m_floorBoxes[floor - 1];
        box->setVisible(size == LiftSize::Floors64);
        box->setChecked(false);
    }
    const QList<QByteArray> defaults = defaultCallFields(CallForm::MultipleFloors, size);
    // Only the length, data length and bitmap-length fields follow the size; every other box keeps
    // its text.
    for (int field : { int(FieldLength), int(FieldDataLength), int(FieldFrontLength) })
        m_multi.fields[field].edit->setText(fieldText(defaults[field]));
    chkEv1Click();
}

void ElevatorPage::showFields(const CallTab &tab, const QList<QByteArray> &fields)
{
    // Bounded by both lists, so a short list leaves the remaining boxes as they were.
    for (int i = 0; i < fields.size() && i < tab.fields.size(); ++i)
        tab.fields[i].edit->setText(fieldText(fields[i]));
}

QString ElevatorPage::refusalCaption(const FieldBox &box) const
{
    if (!box.captionRepeated)
        return box.caption;
    // A one-byte field takes the single-byte text, a longer one the range text.
    if (box.firstByte == box.lastByte)
        return m_host.Text(TextFrameByte).arg(box.caption).arg(box.firstByte);
    return m_host.Text(TextFrameBytes).arg(box.caption).arg(box.firstByte).arg(box.lastByte);
}

QByteArray ElevatorPage::readFrame(FieldReader &in, const CallTab &tab) const
{
    // Every box must hold exactly its digits: a frame is sent whole or not at all.
    const LiftSize size = tabLiftSize(tab);
    // Read with the current lift size, so with 32 F the bitmap box must hold 8 digits, not 16.
    const QList<int> widths = callFieldWidths(tab.form, size);
    QList<QByteArray> fields;
    for (int i = 0; i < tab.fields.size(); ++i)
        fields.append(in.hexBytes(tab.fields[i].edit->text(), refusalCaption(tab.fields[i]), widths[i]));
    if (!in.ok())
        return QByteArray();
    // Empty when buildCallFrame refuses the fields.
    return buildCallFrame(tab.form, size, fields).value_or(QByteArray());
}

QCoro::Task<> ElevatorPage::btnEvSendTestOneClick()
{
    co_await sendTest(m_single);
}

QCoro::Task<> ElevatorPage::btnEvSendTestMultClick()
{
    co_await sendTest(m_multi);
}

QCoro::Task<> ElevatorPage::btnEvSetOneClick()
{
    co_await setMode(m_single);
}

QCoro::Task<> ElevatorPage::btnEvSetMultClick()
{
    co_await setMode(m_multi);
}

QCoro::Task<> ElevatorPage::sendTest(CallTab &tab)
{
    FieldReader in(m_host);
    // The wait is read before the frame, so its refusal comes first.
    const auto wait = static_cast<std::uint8_t>(in.decimal(tab.wait->text(), QStringLiteral("Wait:"), 0, 99));
    const QByteArray frame = readFrame(in, tab);
    // After a refusal nothing is sent and TX and RX keep what they showed.
    if (in.refused())
        co_return;
    // TX shows only the frame, not the wait byte; RX shows reply bytes from 8 on.
    co_await runCall(tab.tx, tab.rx, kCmdElevatorCallTest, callTestPayload(wait, frame), spacedHexText(frame), kCallTestReplyFirst, {});
}

QCoro::Task<> ElevatorPage::setMode(CallTab &tab)
{
    FieldReader in(m_host);
    const QByteArray frame = readFrame(in, tab);
    if (in.refused())
        co_return;
    // The mode byte comes from the tab's form.
    co_await runCall(tab.tx, tab.rx, kCmdElevatorCallMode, callModePayload(tab.form, frame), spacedHexText(frame), kCallModeReplyFirst, {});
}

QCoro::Task<> ElevatorPage::btnGetEvClick()
{
    // The reply shows in the single-floor traffic boxes whichever tab it fills.
    co_await runCall(
        m_single.tx, m_single.rx, kCmdElevatorCallMode, QByteArray(), QString(), kCallModeReplyFirst, [this](const Transaction &t) {
            // A reply that does not decode leaves every field box untouched, though RX still shows
            // it.
            if (const auto stored = decodeStoredCall(t.ReplyBuffer(), t.ReplyCount()))
                showStoredCall(*stored);
        });
}

void ElevatorPage::showStoredCall(const StoredCall &stored)
{
    if (stored.form == CallForm::SingleFloor) {
        // A single-floor mode fills its tab without touching the lift size.
        pcEv->setCurrentWidget(m_single.page);
        showFields(m_single, stored.fields);
        return;
    }
    pcEv->setCurrentWidget(m_multi.page);
    // Selecting a size runs its rule when the selection changes; the frame's own values
    // then take the boxes. The floor boxes are left as they are.
    (stored.size == LiftSize::Floors32 ? rbEl32F : rbEl64F)->setChecked(true);
    showFields(m_multi, stored.fields);
}

QCoro::Task<bool> ElevatorPage::runCall(QLineEdit *tx, QLineEdit *rx, std::uint16_t code, QByteArray payload, QString txText, int rxFirst,
    std::function<void(const Transaction &)> fill)
{
    // A failed open reports and returns before TX or RX changes.
    if (!co_await m_host.BeginCommand()) {
        // TX and RX keep what they showed.
        m_host.ReportOpenError();
        co_return false;
    }
    // TX is set and RX cleared before the pause, so the request shows while it waits.
    tx->setText(txText);
    rx->clear();
    co_await pauseMs(kCallPauseMs);
    Transaction &t = m_host.transaction();
    const bool sent = co_await t.TransactCommand(code, std::move(payload));
    // A reply of 7 bytes or fewer is a bare acknowledge, and counts as a failure here as a failed
    // send does.
    if (!sent || t.ReplyCount() <= kBareAcknowledgeCount) {
        m_host.CommandFailed();
        co_return false;
    }
    // Only a reply longer than rxFirst shows: count 10 with rxFirst 9 shows one byte.
    if (t.ReplyCount() > rxFirst) {
        const QByteArray reply(reinterpret_cast<const char *>(t.ReplyBuffer()) + rxFirst, t.ReplyCount() - rxFirst);
        rx->setText(spacedHexText(reply));
    }
    // Runs after RX is shown and before success is reported.
    if (fill)
        fill(t);
    m_host.CommandSucceeded();
    co_return true;
}

} // namespace q3l
