/*
 * Builds the "Card type" group box from three tabs of controls plus a same-card edit, and moves a
 * CardTypeSettings between those controls and the reader. "Set" reads the controls through
 * settingsFromControls, encodes them and sends the card-type command. Both "Set" and "Get" pass
 * the decoded reply to showSettings, which ticks the boxes and picks list entries. The HF
 * exclusion rules are slots on each box's toggled signal, so they run for user clicks and for
 * showSettings alike. The mouse press and release handlers count clicks on the group's bare area
 * and reveal the two hidden test boxes on the fourth click.
 */
#include "cardtypegroup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "cardtype.h"
#include "commandhost.h"
#include "transaction.h"
#include "widgets.h"

namespace q3l {

namespace {

// Messages of this group (resources/messages_admin.tsv).
enum CardTypeMessage {
    TextUnlistedValues = 1103, // The reader reports values its lists do not have (%1); ...
};

// Clicks on the frame from which on the test boxes are shown.
constexpr int kRevealClicks = 4;

QComboBox *makeList(QWidget *parent, const QString &name, const QStringList &items, int index)
{
    auto *list = new QComboBox(parent);
    list->setObjectName(name);
    list->addItems(items);
    list->setCurrentIndex(index);
    return list;
}

} // namespace

CardTypeGroup::CardTypeGroup(CommandHost &host, QWidget *parent)
    : QGroupBox(parent)
    , m_host(host)
{
    setObjectName(QStringLiteral("gbCardType"));
    setTitle(QStringLiteral("Card type"));
    auto *layout = new QVBoxLayout(this);
    pcCardType = new QTabWidget(this);
    pcCardType->setObjectName(QStringLiteral("pcCardType"));

    auto *tsCardTypeM1 = new QWidget;
    tsCardTypeM1->setObjectName(QStringLiteral("tsCardTypeM1"));
    auto *m1 = new QGridLayout(tsCardTypeM1);
    // The two 14443A boxes start ticked, matching the default hfFlags of Hf14443A | Hf14443A7B.
    chkHF14443A = makeCheck(tsCardTypeM1, QStringLiteral("chkHF14443A"), QStringLiteral("14443A-UID(4 Byte)"), true);
    chkHF14443A7B = makeCheck(tsCardTypeM1, QStringLiteral("chkHF14443A7B"), QStringLiteral("14443A-UID(7 Byte)"), true);
    chkM1Block = makeCheck(tsCardTypeM1, QStringLiteral("chkM1Block"), QStringLiteral("M1 Block"));
    chkHFCPU = makeCheck(tsCardTypeM1, QStringLiteral("chkHFCPU"), QStringLiteral("CPU(SID)"));
    chkHF14443B = makeCheck(tsCardTypeM1, QStringLiteral("chkHF14443B"), QStringLiteral("14443B-UID"));
    chkHFGUID = makeCheck(tsCardTypeM1, QStringLiteral("chkHFGUID"), QStringLiteral("CHINA GUID"));
    chkHFCEPAS = makeCheck(tsCardTypeM1, QStringLiteral("chkHFCEPAS"), QStringLiteral("CEPAS"));
    chk13MPower = makeCheck(tsCardTypeM1, QStringLiteral("chk13MPower"), QStringLiteral("Test 13.56M"));
    // The box stays hidden until gbCardTypeClick has counted kRevealClicks clicks. Its state is
    // still read and written while it is hidden.
    chk13MPower->setVisible(false);
    m1->addWidget(chkHF14443A, 0, 0);
    m1->addWidget(chkHF14443A7B, 0, 1);
    m1->addWidget(chkM1Block, 1, 0);
    m1->addWidget(chkHFCPU, 1, 1);
    m1->addWidget(chkHF14443B, 2, 0);
    m1->addWidget(chkHFGUID, 2, 1);
    m1->addWidget(chkHFCEPAS, 3, 0);
    m1->addWidget(chk13MPower, 3, 1);

    auto *tsCardTypeLF = new QWidget;
    tsCardTypeLF->setObjectName(QStringLiteral("tsCardTypeLF"));
    auto *lf = new QVBoxLayout(tsCardTypeLF);
    // Index 1 ("EM/TEMIC") matches the default lfType of 1. The list position is the value sent,
    // so the item order must follow the LF type numbering.
    cmbLFType = makeList(tsCardTypeLF, QStringLiteral("cmbLFType"),
        { QStringLiteral("OFF"), QStringLiteral("EM/TEMIC"), QStringLiteral("TARVO ENCODE"), QStringLiteral("SECURITY"),
            QStringLiteral("FDX-B"), QStringLiteral("FDX-B-16H") },
        1);
    chkLFPower = makeCheck(tsCardTypeLF, QStringLiteral("chkLFPower"), QStringLiteral("Test 125K"));
    chkLFPower->setVisible(false);
    lf->addWidget(cmbLFType);
    lf->addWidget(chkLFPower);
    lf->addStretch(1);

    auto *tsCardTypeUHF = new QWidget;
    tsCardTypeUHF->setObjectName(QStringLiteral("tsCardTypeUHF"));
    auto *uhf = new QVBoxLayout(tsCardTypeUHF);
    // As for the LF list, positions 0, 1 and 2 are the uhfType values, and index 1 is the default.
    cmbUHFType
        = makeList(tsCardTypeUHF, QStringLiteral("cmbUHFType"), { QStringLiteral("OFF"), QStringLiteral("EPC"), QStringLiteral("TID") }, 1);
    uhf->addWidget(cmbUHFType);
    uhf->addStretch(1);

    // Tab order matters: settingsFromControls and showSettings use tabText(1) and tabText(2) as
    // the names of the LF and UHF fields in refusal and unlisted-value messages.
    pcCardType->addTab(tsCardTypeM1, QStringLiteral("M1"));
    pcCardType->addTab(tsCardTypeLF, QStringLiteral("125K"));
    pcCardType->addTab(tsCardTypeUHF, QStringLiteral("UHF"));
    layout->addWidget(pcCardType);

    // Starts at "10", the default sameCardTime in tenths of a second, that is, one second.
    edSameCard = makeEdit(this, QStringLiteral("edSameCard"), QStringLiteral("10"), 3);
    auto *btnSetMICType = makeButton(this, QStringLiteral("btnSetMICType"), QStringLiteral("Set"));
    auto *btnGetMICType = makeButton(this, QStringLiteral("btnGetMICType"), QStringLiteral("Get"));
    auto *row = new QHBoxLayout;
    row->addWidget(makeLabel(this, QStringLiteral("lblSameCard"), QStringLiteral("Same card:")));
    row->addWidget(edSameCard);
    row->addWidget(makeLabel(this, QStringLiteral("lblSameCardUnit"), QStringLiteral("x0.1Sec")));
    row->addStretch(1);
    row->addWidget(btnSetMICType);
    row->addWidget(btnGetMICType);
    layout->addLayout(row);

    connect(btnSetMICType, &QPushButton::clicked, this, [this] { btnSetMICTypeClick(); });
    connect(btnGetMICType, &QPushButton::clicked, this, [this] { btnGetMICTypeClick(); });
    // The rules follow every change, so a reply that ticks the boxes one after the other
    // leaves of an excluded pair the box ticked last.
    connect(chkHFCEPAS, &QCheckBox::toggled, this, &CardTypeGroup::chkHFCEPASClick);
    connect(chkHF14443B, &QCheckBox::toggled, this, &CardTypeGroup::chkHF14443BClick);
    connect(chkHFGUID, &QCheckBox::toggled, this, &CardTypeGroup::chkHFGUIDClick);
    connect(chkHFCPU, &QCheckBox::toggled, this, &CardTypeGroup::chkHFCPUClick);
    // A change of "M1 Block" also runs rule B, so ticking it while "CPU(SID)" is ticked clears
    // "14443A-UID(4 Byte)".
    connect(chkM1Block, &QCheckBox::toggled, this, &CardTypeGroup::chkHFCPUClick);
    connect(chkHF14443A, &QCheckBox::toggled, this, &CardTypeGroup::chkHF14443AClick);
}

// ---------------------------------------------------------------- rules

void CardTypeGroup::keepOnlyOf(QCheckBox *ticked)
{
    // Unticking forces nothing, so all three rule A boxes may end up clear.
    if (!ticked->isChecked())
        return;
    // Clearing the other boxes fires their toggled signals too, but their handlers return at once
    // because those boxes are now unticked.
    for (QCheckBox *box : { chkHFGUID, chkHFCEPAS, chkHF14443B }) {
        if (box != ticked)
            box->setChecked(false);
    }
}

void CardTypeGroup::chkHFCEPASClick()
{
    keepOnlyOf(chkHFCEPAS);
}

void CardTypeGroup::chkHF14443BClick()
{
    keepOnlyOf(chkHF14443B);
}

void CardTypeGroup::chkHFGUIDClick()
{
    keepOnlyOf(chkHFGUID);
}

void CardTypeGroup::chkHFCPUClick()
{
    // Rule B acts only on ticking, and each side clears the other. The cleared box's handler then
    // sees it unticked and does nothing, so the pair cannot loop.
    if (chkHFCPU->isChecked())
        chkHF14443A->setChecked(false);
}

void CardTypeGroup::chkHF14443AClick()
{
    if (chkHF14443A->isChecked())
        chkHFCPU->setChecked(false);
}

void CardTypeGroup::gbCardTypeClick()
{
    // Clicks keep counting past kRevealClicks; the fourth and every later click just set the boxes
    // visible again.
    ++m_frameClicks;
    if (m_frameClicks >= kRevealClicks) {
        chkLFPower->setVisible(true);
        chk13MPower->setVisible(true);
    }
}

// Records whether a left press landed on the group's own area, so the release can tell a click
// from a drag that started on a child.
void CardTypeGroup::mousePressEvent(QMouseEvent *event)
{
    // Only the group's own area counts: events its controls pass on (labels, tab pages) do not.
    m_framePressed = event->button() == Qt::LeftButton && childAt(event->position().toPoint()) == nullptr;
    QGroupBox::mousePressEvent(event);
}

void CardTypeGroup::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    // A click needs both the press and the release on the bare group area. A press on a tab
    // released on the frame does not count, and neither does a release outside rect().
    const bool click = m_framePressed && event->button() == Qt::LeftButton && rect().contains(at) && childAt(at) == nullptr;
    // Cleared at once, so a later release without a fresh press cannot count.
    m_framePressed = false;
    QGroupBox::mouseReleaseEvent(event);
    // The click is counted only after the base class has handled the release.
    if (click)
        gbCardTypeClick();
}

// ---------------------------------------------------------------- commands

CardTypeSettings CardTypeGroup::settingsFromControls(bool *ok)
{
    // FieldReader collects refusals from each field read below. The settings are filled even when
    // a field is refused, and *ok tells the caller whether to send them; ok must point to a bool.
    FieldReader in(m_host);
    CardTypeSettings settings;
    std::uint8_t flags = 0;
    // Each box maps to its HfCardBit. For example, ticking only the two 14443A boxes gives 0x01 |
    // 0x02 = 0x03.
    const std::pair<QCheckBox *, std::uint8_t> boxes[] = { { chkHF14443A, Hf14443A }, { chkHF14443A7B, Hf14443A7B },
        { chkM1Block, HfM1Block }, { chkHFCPU, HfCpu }, { chkHF14443B, Hf14443B }, { chkHFGUID, HfGuid }, { chkHFCEPAS, HfCepas } };
    for (const auto &[box, bit] : boxes) {
        if (box->isChecked())
            flags |= bit;
    }
    settings.hfFlags = flags;
    settings.lfType = in.listIndex(cmbLFType, pcCardType->tabText(1));
    settings.lfPower = chkLFPower->isChecked();
    settings.hfPower = chk13MPower->isChecked();
    settings.uhfType = in.listIndex(cmbUHFType, pcCardType->tabText(2));
    // The same-card time is bounded to 0..65535, so the cast to quint16 keeps the value; Text(277)
    // names the field in a refusal.
    settings.sameCardTime = static_cast<quint16>(in.number(edSameCard->text(), m_host.Text(277), 0, 65535));
    *ok = !in.refused();
    return settings;
}

QString CardTypeGroup::showSettings(const CardTypeSettings &settings)
{
    // Bit 0 first: each box raises its rule as it changes.
    QCheckBox *const boxes[kHfCardBitCount] = { chkHF14443A, chkHF14443A7B, chkM1Block, chkHFCPU, chkHF14443B, chkHFGUID, chkHFCEPAS };
    // Relies on boxes[bit] being listed in HfCardBit order, 0x01 to 0x40, and setChecked emits
    // toggled only on a real change. For example, hfFlags 0x50 ticks 14443B at bit 4, then CEPAS
    // at bit 6 clears it, so only CEPAS stays; 0x09 leaves "CPU(SID)" rather than 14443A.
    for (int bit = 0; bit < kHfCardBitCount; ++bit)
        boxes[bit]->setChecked((settings.hfFlags & (1 << bit)) != 0);
    QStringList unlisted;
    // A value with no list entry leaves the combo as it was and is named in the returned text; for
    // example, an lfType of 9 adds "125K = 9".
    if (!selectIfListed(cmbLFType, settings.lfType))
        unlisted << QStringLiteral("%1 = %2").arg(pcCardType->tabText(1)).arg(settings.lfType);
    if (!selectIfListed(cmbUHFType, settings.uhfType))
        unlisted << QStringLiteral("%1 = %2").arg(pcCardType->tabText(2)).arg(settings.uhfType);
    // The test boxes are set even while hidden, so a later Set sends back what the reader
    // reported.
    chkLFPower->setChecked(settings.lfPower);
    chk13MPower->setChecked(settings.hfPower);
    edSameCard->setText(QString::number(settings.sameCardTime));
    if (unlisted.isEmpty())
        return QString();
    // A non-empty text joins message 586 and message 1103 with the unlisted pairs, for example
    // "125K = 9, UHF = 5".
    return m_host.Text(586) + QLatin1Char(' ') + m_host.Text(TextUnlistedValues).arg(unlisted.join(QStringLiteral(", ")));
}

QCoro::Task<> CardTypeGroup::btnSetMICTypeClick()
{
    bool ok = false;
    const CardTypeSettings settings = settingsFromControls(&ok);
    // A refused field stops the handler here, before anything is sent.
    if (!ok)
        co_return;
    // The reply is what the reader has stored; it is shown as a "Get" shows it.
    co_await runCommand(m_host, Command { kCmdCardType, encodeCardType(settings) }, [this](const Transaction &t) -> std::optional<QString> {
        // A reply of any length other than 15 gives nullopt. Otherwise the stored block updates
        // the controls.
        const auto stored = decodeCardType(t.ReplyBuffer(), t.ReplyCount());
        if (!stored)
            return std::nullopt;
        return showSettings(*stored);
    });
}

QCoro::Task<> CardTypeGroup::btnGetMICTypeClick()
{
    // "Get" sends the same command code with an empty payload, and its reply is decoded exactly as
    // for "Set".
    co_await runCommand(m_host, Command { kCmdCardType, QByteArray() }, [this](const Transaction &t) -> std::optional<QString> {
        const auto stored = decodeCardType(t.ReplyBuffer(), t.ReplyCount());
        if (!stored)
            return std::nullopt;
        return showSettings(*stored);
    });
}

} // namespace q3l
