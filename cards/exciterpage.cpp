/*
 * Builds the exciter page and runs its three reader commands. Set, Get and every preset button go
 * through exchangeSettings, and the reply always refills the controls, so after a set they show
 * what the reader stored. The preset buttons take only the power from the field; mode, delay and
 * loop come from the two- and four-exciter tables. The area ID group reads and writes a four-digit
 * hex ID in the same way through exchangeArea, and the sync button sends an empty payload.
 */
#include "exciterpage.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "commandhost.h"
#include "exciter.h"
#include "listvalue.h"

namespace q3l {

namespace {
// Ids of host message texts, used as field names when input is refused and by retranslate.
constexpr int kTextDelay = 217;
constexpr int kTextExciterMode = 787;
constexpr int kTextLoop = 790;
constexpr int kTextTenMs = 793; // "x10ms"
constexpr int kTextPower = 796;
constexpr int kTextSlave = 799;
constexpr int kTextMaster = 802;
constexpr int kTextAreaId = 832;
} // namespace

ExciterPage::ExciterPage(CommandHost &host, QWidget *parent)
    : Page(QStringLiteral("tsExciter"), parent)
    , m_host(host)
{
    // The page is a grid: the single-exciter group fills two rows of column 0, the pair and quad
    // groups sit beside it with the sync button under them, and the area group spans row 2.
    auto *layout = new QGridLayout(content());

    auto *gbExciter = makeGroup(content(), QStringLiteral("gbExciter"), QStringLiteral("Exciter Mode"));
    auto *grid = new QGridLayout(gbExciter);
    cmbExciterMode = new QComboBox(gbExciter);
    cmbExciterMode->setObjectName(QStringLiteral("cmbExciterMode"));
    cmbExciterMode->addItems({ QStringLiteral("Slave"), QStringLiteral("Master") });
    cmbExciterMode->setCurrentIndex(0);
    edExciterDelay = makeEdit(gbExciter, QStringLiteral("edExciterDelay"), QStringLiteral("0"), 3);
    edExciterLoop = makeEdit(gbExciter, QStringLiteral("edExciterLoop"), QStringLiteral("30"), 3);
    edExciterPower = makeEdit(gbExciter, QStringLiteral("edExciterPower"), QStringLiteral("100"), 3);
    auto *btnSetExciter = makeButton(gbExciter, QStringLiteral("btnSetExciter"), QStringLiteral("Set"));
    auto *btnGetExciter = makeButton(gbExciter, QStringLiteral("btnGetExciter"), QStringLiteral("Get"));
    grid->addWidget(cmbExciterMode, 0, 0, 1, 3);
    grid->addWidget(makeLabel(gbExciter, QStringLiteral("lblExciterDelay"), QStringLiteral("Delay:")), 1, 0);
    grid->addWidget(edExciterDelay, 1, 1);
    grid->addWidget(makeLabel(gbExciter, QStringLiteral("lblExciterDelayUnit"), QStringLiteral("x10ms")), 1, 2);
    grid->addWidget(makeLabel(gbExciter, QStringLiteral("lblExciterLoop"), QStringLiteral("Loop:")), 2, 0);
    grid->addWidget(edExciterLoop, 2, 1);
    grid->addWidget(makeLabel(gbExciter, QStringLiteral("lblExciterLoopUnit"), QStringLiteral("x10ms")), 2, 2);
    grid->addWidget(makeLabel(gbExciter, QStringLiteral("lblExciterPower"), QStringLiteral("Power:")), 3, 0);
    grid->addWidget(edExciterPower, 3, 1);
    grid->addWidget(btnSetExciter, 4, 1);
    grid->addWidget(btnGetExciter, 4, 2);

    auto *gbExciter2 = makeGroup(content(), QStringLiteral("gbExciter2"), QStringLiteral("Exciter x 2 Mode"));
    auto *pair = new QVBoxLayout(gbExciter2);
    auto *btnSetExciter21 = makeButton(gbExciter2, QStringLiteral("btnSetExciter21"), QStringLiteral("Set Exciter #1"));
    auto *btnSetExciter22 = makeButton(gbExciter2, QStringLiteral("btnSetExciter22"), QStringLiteral("Set Exciter #2"));
    pair->addWidget(btnSetExciter21);
    pair->addWidget(btnSetExciter22);
    pair->addStretch(1);

    auto *gbExciter4 = makeGroup(content(), QStringLiteral("gbExciter4"), QStringLiteral("Exciter x 4 Mode"));
    auto *quad = new QVBoxLayout(gbExciter4);
    // The four quad buttons get the object names "btnSetExciter41" to "btnSetExciter44"; the array
    // keeps them so each can be connected below to its own preset.
    QPushButton *quadButtons[4];
    for (int k = 0; k < 4; ++k) {
        quadButtons[k]
            = makeButton(gbExciter4, QStringLiteral("btnSetExciter4%1").arg(k + 1), QStringLiteral("Set Exciter #%1").arg(k + 1));
        quad->addWidget(quadButtons[k]);
    }
    auto *btnExciterSync = makeButton(content(), QStringLiteral("btnExciterSync"), QStringLiteral("Set Exciter Sync"));

    auto *gbExID = makeGroup(content(), QStringLiteral("gbExID"), QStringLiteral("Area ID"));
    auto *area = new QHBoxLayout(gbExID);
    edExID = makeEdit(gbExID, QStringLiteral("edExID"), QStringLiteral("0001"), 4);
    limitTyping(edExID, 4, true);
    auto *btnSetExID = makeButton(gbExID, QStringLiteral("btnSetExID"), QStringLiteral("Set"));
    auto *btnGetExID = makeButton(gbExID, QStringLiteral("btnGetExID"), QStringLiteral("Get"));
    area->addWidget(makeLabel(gbExID, QStringLiteral("lblExID"), QStringLiteral("Area ID:")));
    area->addWidget(edExID);
    area->addWidget(btnSetExID);
    area->addWidget(btnGetExID);
    area->addStretch(1);

    layout->addWidget(gbExciter, 0, 0, 2, 1);
    layout->addWidget(gbExciter2, 0, 1);
    layout->addWidget(gbExciter4, 0, 2);
    layout->addWidget(btnExciterSync, 1, 1, 1, 2);
    layout->addWidget(gbExID, 2, 0, 1, 2);
    // Stretching row 3 and column 3 keeps the groups packed at the top left.
    layout->setRowStretch(3, 1);
    layout->setColumnStretch(3, 1);

    // The handlers return tasks, so each is started through a lambda that drops the task.
    connect(btnSetExciter, &QPushButton::clicked, this, [this] { btnSetExciterClick(); });
    connect(btnGetExciter, &QPushButton::clicked, this, [this] { btnGetExciterClick(); });
    connect(btnSetExciter21, &QPushButton::clicked, this, [this] { btnSetExciter21Click(); });
    connect(btnSetExciter22, &QPushButton::clicked, this, [this] { btnSetExciter22Click(); });
    connect(quadButtons[0], &QPushButton::clicked, this, [this] { btnSetExciter41Click(); });
    connect(quadButtons[1], &QPushButton::clicked, this, [this] { btnSetExciter42Click(); });
    connect(quadButtons[2], &QPushButton::clicked, this, [this] { btnSetExciter43Click(); });
    connect(quadButtons[3], &QPushButton::clicked, this, [this] { btnSetExciter44Click(); });
    connect(btnExciterSync, &QPushButton::clicked, this, [this] { btnExciterSyncClick(); });
    connect(btnSetExID, &QPushButton::clicked, this, [this] { btnSetExIDClick(); });
    connect(btnGetExID, &QPushButton::clicked, this, [this] { btnGetExIDClick(); });
}

// The list items and the two unit labels are not named by object in the texts, so they are set
// here by hand; the labels are found by the object names the constructor gave them.
void ExciterPage::retranslate()
{
    cmbExciterMode->setItemText(0, m_host.Text(kTextSlave));
    cmbExciterMode->setItemText(1, m_host.Text(kTextMaster));
    // Two labels show the unit, one for the delay and one for the loop.
    for (const char *name : { "lblExciterDelayUnit", "lblExciterLoopUnit" }) {
        if (auto *unit = findChild<QLabel *>(QString::fromLatin1(name)))
            unit->setText(m_host.Text(kTextTenMs));
    }
}

void ExciterPage::showExciter(const ExciterSettings &settings)
{
    showListValue(cmbExciterMode, settings.mode);
    edExciterDelay->setText(QString::number(settings.delay));
    edExciterLoop->setText(QString::number(settings.loop));
    edExciterPower->setText(QString::number(settings.power));
}

QCoro::Task<> ExciterPage::exchangeSettings(QByteArray payload)
{
    // Shared by Set, Get and the presets: an empty payload reads the settings, and any 15-byte
    // reply is shown in the controls.
    co_await runCommand(m_host, Command { kCmdExciter, payload }, [this](const Transaction &t) -> std::optional<QString> {
        const auto stored = decodeExciter(t.ReplyBuffer(), t.ReplyCount());
        if (!stored)
            return std::nullopt;
        showExciter(*stored);
        // An empty text means the host's plain success message.
        return QString();
    });
}

QCoro::Task<> ExciterPage::btnSetExciterClick()
{
    FieldReader in(m_host);
    ExciterSettings settings;
    // The number ranges match the field widths (0-65535 for 16 bits, 0-255 for 8 bits), so the
    // casts keep each value unchanged.
    settings.mode = static_cast<quint16>(in.listIndex(cmbExciterMode, m_host.Text(kTextExciterMode)));
    settings.delay = static_cast<quint16>(in.number(edExciterDelay->text(), m_host.Text(kTextDelay), 0, 65535));
    settings.loop = static_cast<quint16>(in.number(edExciterLoop->text(), m_host.Text(kTextLoop), 0, 65535));
    settings.power = static_cast<quint8>(in.number(edExciterPower->text(), m_host.Text(kTextPower), 0, 255));
    // One refused field stops the whole set; nothing is sent.
    if (in.refused())
        co_return;
    co_await exchangeSettings(encodeExciter(settings));
}

QCoro::Task<> ExciterPage::btnGetExciterClick()
{
    // Sends no payload, so the reader only reports its settings.
    co_await exchangeSettings(QByteArray());
}

QCoro::Task<> ExciterPage::setPreset(ExciterPreset preset)
{
    FieldReader in(m_host);
    // Only the power field is read and checked; the other fields are ignored and are overwritten
    // by the reply.
    const auto power = static_cast<quint8>(in.number(edExciterPower->text(), m_host.Text(kTextPower), 0, 255));
    if (in.refused())
        co_return;
    co_await exchangeSettings(encodeExciter(presetSettings(preset, power)));
}

QCoro::Task<> ExciterPage::btnSetExciter21Click()
{
    co_await setPreset(kExciterPairPresets[0]);
}

QCoro::Task<> ExciterPage::btnSetExciter22Click()
{
    co_await setPreset(kExciterPairPresets[1]);
}

QCoro::Task<> ExciterPage::btnSetExciter41Click()
{
    // Example: quad preset 0 is master, delay 0, loop 60 (600 ms); presets 1-3 are slaves at
    // delays 15, 30 and 45, i.e. 150 ms apart.
    co_await setPreset(kExciterQuadPresets[0]);
}

QCoro::Task<> ExciterPage::btnSetExciter42Click()
{
    co_await setPreset(kExciterQuadPresets[1]);
}

QCoro::Task<> ExciterPage::btnSetExciter43Click()
{
    co_await setPreset(kExciterQuadPresets[2]);
}

QCoro::Task<> ExciterPage::btnSetExciter44Click()
{
    co_await setPreset(kExciterQuadPresets[3]);
}

QCoro::Task<> ExciterPage::btnExciterSyncClick()
{
    // The exciters synchronise only when the reader took the command: a reader that never
    // answered (or answered garbage) is a failure.
    co_await runCommand(
        m_host, Command { kCmdExciterSync, QByteArray() }, [](const Transaction &) { return std::optional<QString>(QString()); });
}

QCoro::Task<> ExciterPage::exchangeArea(QByteArray payload)
{
    // Shared by the area Set and Get; the reply's ID is written back to the field either way.
    co_await runCommand(m_host, Command { kCmdExciterArea, payload }, [this](const Transaction &t) -> std::optional<QString> {
        const auto area = decodeExciterArea(t.ReplyBuffer(), t.ReplyCount());
        if (!area)
            return std::nullopt;
        // Shows the ID as four uppercase hex digits with leading zeros, so 0x1A becomes "001A".
        edExID->setText(QStringLiteral("%1").arg(*area, 4, 16, QLatin1Char('0')).toUpper());
        return QString();
    });
}

QCoro::Task<> ExciterPage::btnSetExIDClick()
{
    FieldReader in(m_host);
    // Reads at most four hex digits, which fit the 16-bit cast.
    const auto area = static_cast<quint16>(in.hexNumber(edExID->text(), m_host.Text(kTextAreaId), 4));
    if (in.refused())
        co_return;
    co_await exchangeArea(exciterAreaPayload(area));
}

QCoro::Task<> ExciterPage::btnGetExIDClick()
{
    // An empty payload asks the reader for the area ID it holds.
    co_await exchangeArea(QByteArray());
}

} // namespace q3l
