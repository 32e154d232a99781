/*
 * Builds the auto-send group and moves an AutoSendMode between its controls and the reader.
 * m_flags pairs each of the ten check boxes with its flag bit, and both showAutoSend and the Set
 * handler walk that list, so a box maps the same bit in both directions. Set reads the controls,
 * sends command 0x0110 with the encoded mode and shows the stored mode from the reply. Get sends
 * the same command with no payload and shows the reply the same way. The two preset buttons only
 * fill the controls; nothing reaches the reader until Set.
 */
#include "autosendgroup.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

#include "autosend.h"
#include "commandhost.h"
#include "widgets.h"

namespace q3l {

AutoSendGroup::AutoSendGroup(CommandHost &host, QWidget *parent)
    : QGroupBox(parent)
    , m_host(host)
{
    setObjectName(QStringLiteral("gbAutoSend"));
    setTitle(QStringLiteral("Auto send mode"));
    auto *layout = new QGridLayout(this);

    // The order of this table fixes each box's place in the grid and its position in m_flags.
    const struct {
        const char *name;
        const char *caption;
        std::uint16_t flag;
    } flags[] = {
        { "chkAutoEN", "EN", AutoSendEnabled },
        { "chkAutoTIME", "TIME", AutoSendTime },
        { "chkAutoDI", "DI", AutoSendInputs },
        { "chkAutoID", "ID", AutoSendDeviceId },
        { "chkAutoSN", "S/N", AutoSendSerial },
        { "chkAutoASC", "ASC", AutoSendAscii },
        { "chkAutoAes", "AES-128", AutoSendAes },
        { "chkAutoEXIT", "EXIT", AutoSendExit },
        { "chkAutoCLR", "CLR", AutoSendClear },
        { "chkAutoCRC", "CRC", AutoSendCrc },
    };
    auto *boxes = new QGridLayout;
    int k = 0;
    for (const auto &f : flags) {
        auto *box = makeCheck(this, QString::fromLatin1(f.name), QString::fromLatin1(f.caption));
        m_flags.append({ box, f.flag });
        // Five boxes per row: k / 5 is the row and k % 5 the column, so k = 7 lands in row 1,
        // column 2, and the ten boxes fill two rows.
        boxes->addWidget(box, k / 5, k % 5);
        ++k;
    }

    edAutoModeDelay = makeEdit(this, QStringLiteral("edAutoModeDelay"), QStringLiteral("10"), 4);
    edAutoHeartbeat = makeEdit(this, QStringLiteral("edAutoHeartbeat"), QStringLiteral("0"), 4);
    // Capping each edit at its minimum width keeps the grid column from stretching it.
    for (QLineEdit *edit : { edAutoModeDelay, edAutoHeartbeat })
        edit->setMaximumWidth(edit->minimumWidth());
    auto *btnSet = makeButton(this, QStringLiteral("btnSetAutoMode"), QStringLiteral("Set"));
    auto *btnGet = makeButton(this, QStringLiteral("btnGetAutoMode"), QStringLiteral("Get"));
    // The "Q3" button keeps the object name btnAutoQ2 and the handler btnAutoQ2Click, which
    // applies autoSendPresetQ3.
    auto *btnQ3 = makeButton(this, QStringLiteral("btnAutoQ2"), QStringLiteral("Q3"));
    auto *btnQ1 = makeButton(this, QStringLiteral("btnAutoQ1"), QStringLiteral("Q1"));

    layout->addWidget(makeLabel(this, QStringLiteral("lblAutoMode"), QStringLiteral("Mode:")), 0, 0, Qt::AlignTop);
    layout->addLayout(boxes, 0, 1, 1, 5);
    layout->addWidget(makeLabel(this, QStringLiteral("lblAutoModeDelay"), QStringLiteral("Delay:")), 1, 0);
    layout->addWidget(edAutoModeDelay, 1, 1);
    layout->addWidget(makeLabel(this, QStringLiteral("lblAutoModeDelayUnit"), QStringLiteral("x100ms")), 1, 2);
    layout->addWidget(btnQ3, 1, 4);
    layout->addWidget(btnSet, 1, 5);
    layout->addWidget(makeLabel(this, QStringLiteral("lblAutoHeartbeat"), QStringLiteral("Heartbeat:")), 2, 0);
    layout->addWidget(edAutoHeartbeat, 2, 1);
    layout->addWidget(makeLabel(this, QStringLiteral("lblAutoHeartbeatUnit"), QStringLiteral("x100ms")), 2, 2);
    layout->addWidget(btnQ1, 2, 4);
    layout->addWidget(btnGet, 2, 5);
    // Column 3 takes all the spare width, so the preset and Set/Get buttons in columns 4-5 stay at
    // the right edge.
    layout->setColumnStretch(3, 1);

    connect(btnSet, &QPushButton::clicked, this, [this] { btnSetAutoModeClick(); });
    connect(btnGet, &QPushButton::clicked, this, [this] { btnGetAutoModeClick(); });
    connect(btnQ3, &QPushButton::clicked, this, &AutoSendGroup::btnAutoQ2Click);
    connect(btnQ1, &QPushButton::clicked, this, &AutoSendGroup::btnAutoQ1Click);
}

void AutoSendGroup::showAutoSend(const AutoSendMode &mode)
{
    edAutoModeDelay->setText(QString::number(mode.delay));
    edAutoHeartbeat->setText(QString::number(mode.heartbeat));
    // Every box is set, including to unchecked, so no box keeps a state from earlier.
    for (const FlagBox &f : m_flags)
        f.box->setChecked((mode.flags & f.flag) != 0);
}

QCoro::Task<> AutoSendGroup::btnSetAutoModeClick()
{
    FieldReader in(m_host);
    AutoSendMode mode;
    // Flags start at zero and gain only the bits of checked boxes.
    for (const FlagBox &f : m_flags) {
        if (f.box->isChecked())
            mode.flags |= f.flag;
    }
    mode.delay = in.word(edAutoModeDelay, m_host.Text(217));
    mode.heartbeat = in.word(edAutoHeartbeat, m_host.Text(220));
    // Both fields are read before this check, so nothing is sent when either was refused.
    if (in.refused())
        co_return;
    // The reply is what the reader has stored; it is shown as a "Get" shows it.
    co_await runCommand(m_host, Command { kCmdAutoSend, encodeAutoSend(mode) }, [this](const Transaction &t) -> std::optional<QString> {
        const auto stored = decodeAutoSend(t.ReplyBuffer(), t.ReplyCount());
        if (!stored)
            return std::nullopt;
        showAutoSend(*stored);
        return QString();
    });
}

QCoro::Task<> AutoSendGroup::btnGetAutoModeClick()
{
    // An empty payload makes the same command only read the setting.
    co_await runCommand(m_host, Command { kCmdAutoSend, QByteArray() }, [this](const Transaction &t) -> std::optional<QString> {
        const auto mode = decodeAutoSend(t.ReplyBuffer(), t.ReplyCount());
        if (!mode)
            return std::nullopt;
        showAutoSend(*mode);
        return QString();
    });
}

void AutoSendGroup::btnAutoQ2Click()
{
    showAutoSend(autoSendPresetQ3());
}

void AutoSendGroup::btnAutoQ1Click()
{
    showAutoSend(autoSendPresetQ1());
}

} // namespace q3l
