/*
 * Builds the communication page and runs its two reader commands. The key group reads a hex key
 * from the field and sends it with the chosen mode, masking the key bytes in traffic texts. The
 * second-port group turns its three lists into settings for the set command, and a get reply puts
 * the reader's values back into the lists, noting any value the lists lack. Preset buttons only
 * change the lists; the Set button must still be pressed to send them.
 */
#include "commpage.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "commandhost.h"
#include "commoptions.h"
#include "transaction.h"

namespace q3l {

namespace {

// Messages of this page (resources/messages_admin.tsv).
enum CommMessage {
    // Ids of host message texts; the numbers are looked up through m_host.Text.
    TextUnlistedValues = 1103, // The reader reports values its lists do not have (%1); ...
    TextUnlistedSpeed = 1106, // The reader reports %1 bit/s, which the speed list does not have; ...
    TextModeWord = 1109,
    TextParityWord = 1112,
};

// The key a reader has from the factory, when the settings do not give another one.
const QString kFactoryCommKey = QStringLiteral("C1D94E7A28B65F03A7E0194DB3C6258F");

// Creates a combo box with its object name and items and selects index before returning it; the
// caller's layout takes it over.
QComboBox *makeList(QWidget *parent, const QString &name, const QStringList &items, int index)
{
    auto *list = new QComboBox(parent);
    list->setObjectName(name);
    list->addItems(items);
    list->setCurrentIndex(index);
    return list;
}

} // namespace

CommPage::CommPage(CommandHost &host, QWidget *parent)
    : Page(QStringLiteral("tsComm"), parent)
    , m_host(host)
{
    // Both build methods must run before the addWidget calls, since they create gbGuestLevel and
    // gbComm2.
    auto *layout = new QVBoxLayout(content());
    buildCommKey(content());
    buildSecondPort(content());
    layout->addWidget(gbGuestLevel);
    layout->addWidget(gbComm2);
    layout->addStretch(1);
}

void CommPage::buildCommKey(QWidget *parent)
{
    gbGuestLevel = makeGroup(parent, QStringLiteral("gbGuestLevel"), QStringLiteral("COMM Key (AES-128)"));
    auto *layout = new QGridLayout(gbGuestLevel);
    rbEncNone = new QRadioButton(QStringLiteral("None"), gbGuestLevel);
    rbEncNone->setObjectName(QStringLiteral("rbEncNone"));
    rbEncAES = new QRadioButton(QStringLiteral("AES-128"), gbGuestLevel);
    rbEncAES->setObjectName(QStringLiteral("rbEncAES"));
    rbEncNone->setChecked(true);
    // The edit holds at most 2 * 16 = 32 characters, two hex digits per key byte, and starts with
    // the stored default key.
    edAESKey = makeEdit(gbGuestLevel, QStringLiteral("edAESKey"), defaultCommKey(), 2 * kCommKeyBytes);
    // Widens the field to fit 34 'D' characters, so a full 32-digit key stays visible with some
    // margin.
    edAESKey->setMinimumWidth(edAESKey->fontMetrics().horizontalAdvance(QString(2 * kCommKeyBytes + 2, QLatin1Char('D'))));
    lblAESKey = makeLabel(gbGuestLevel, QStringLiteral("lblAESKey"), QStringLiteral("Key:"));
    auto *btnSetAES = makeButton(gbGuestLevel, QStringLiteral("btnSetAES"), QStringLiteral("Set"));
    auto *btnClearAES = makeButton(gbGuestLevel, QStringLiteral("btnClearAES"), QStringLiteral("Default AES-128"));

    auto *modes = new QHBoxLayout;
    modes->addWidget(rbEncNone);
    modes->addWidget(rbEncAES);
    modes->addStretch(1);
    layout->addLayout(modes, 0, 0, 1, 4);
    layout->addWidget(lblAESKey, 1, 0);
    layout->addWidget(edAESKey, 1, 1);
    layout->addWidget(makeLabel(gbGuestLevel, QStringLiteral("lblAESKeyHex"), QStringLiteral("(Hex)")), 1, 2);
    layout->setColumnStretch(3, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnSetAES);
    buttons->addWidget(btnClearAES);
    buttons->addStretch(1);
    layout->addLayout(buttons, 2, 0, 1, 4);

    // The Task-returning handlers are started through a lambda that drops the task; the plain void
    // handlers connect directly.
    connect(btnSetAES, &QPushButton::clicked, this, [this] { btnSetAESClick(); });
    connect(btnClearAES, &QPushButton::clicked, this, &CommPage::btnClearAESClick);
}

void CommPage::buildSecondPort(QWidget *parent)
{
    gbComm2 = makeGroup(parent, QStringLiteral("gbComm2"), QStringLiteral("COMM #2"));
    auto *layout = new QGridLayout(gbComm2);
    cmbSetComm2 = makeList(gbComm2, QStringLiteral("cmbSetComm2"), { QStringLiteral("Mode #1"), QStringLiteral("Mode #2") }, 0);
    // The items follow the same order as the speed table in commoptions, so a list index converts
    // to a bit rate through secondPortSpeedForIndex; index 5 is 115200.
    cmbSetBaud2 = makeList(gbComm2, QStringLiteral("cmbSetBaud2"),
        { QStringLiteral("4800"), QStringLiteral("9600"), QStringLiteral("19200"), QStringLiteral("38400"), QStringLiteral("57600"),
            QStringLiteral("115200"), QStringLiteral("230400"), QStringLiteral("460800"), QStringLiteral("921600") },
        5);
    cmbSetParity2 = makeList(gbComm2, QStringLiteral("cmbSetParity2"),
        { QStringLiteral("No Parity"), QStringLiteral("Odd Parity"), QStringLiteral("Even Parity") }, 0);
    auto *btnSetComm2 = makeButton(gbComm2, QStringLiteral("btnSetComm2"), QStringLiteral("Set"));
    auto *btnGetComm2 = makeButton(gbComm2, QStringLiteral("btnGetComm2"), QStringLiteral("Get"));
    auto *btn9600Comm2 = makeButton(gbComm2, QStringLiteral("btn9600Comm2"), QStringLiteral("9600,N,8,1"));
    auto *btn18200Comm2 = makeButton(gbComm2, QStringLiteral("btn18200Comm2"), QStringLiteral("19200,E,8,1"));
    auto *btn115200Comm2 = makeButton(gbComm2, QStringLiteral("btn115200Comm2"), QStringLiteral("115200,N,8,1"));

    layout->addWidget(cmbSetComm2, 0, 0);
    layout->addWidget(makeLabel(gbComm2, QStringLiteral("lblSetSpeed2"), QStringLiteral("Speed:")), 0, 1);
    layout->addWidget(cmbSetBaud2, 0, 2);
    layout->addWidget(cmbSetParity2, 0, 3);
    layout->addWidget(btnSetComm2, 0, 4);
    layout->addWidget(btnGetComm2, 0, 5);
    auto *presets = new QHBoxLayout;
    for (QPushButton *preset : { btn9600Comm2, btn18200Comm2, btn115200Comm2 })
        presets->addWidget(preset);
    presets->addStretch(1);
    layout->addLayout(presets, 1, 0, 1, 6);
    layout->setColumnStretch(6, 1);

    connect(btnSetComm2, &QPushButton::clicked, this, [this] { btnSetComm2Click(); });
    connect(btnGetComm2, &QPushButton::clicked, this, [this] { btnGetComm2Click(); });
    connect(btn9600Comm2, &QPushButton::clicked, this, &CommPage::btn9600Comm2Click);
    connect(btn18200Comm2, &QPushButton::clicked, this, &CommPage::btn18200Comm2Click);
    connect(btn115200Comm2, &QPushButton::clicked, this, &CommPage::btn115200Comm2Click);
}

// ---------------------------------------------------------------- communication key

QString CommPage::defaultCommKey() const
{
    // The "DefaultCommKey" setting wins; only when the store lacks it does the factory key text
    // apply.
    return m_host.storedSetting(QStringLiteral("DefaultCommKey"), kFactoryCommKey);
}

QCoro::Task<> CommPage::btnSetAESClick()
{
    // A key that does not convert whole is refused: half a key would lock the reader behind
    // a key nobody knows. The refusal names the field and the form, never the text.
    FieldReader in(m_host);
    // key() converts the hex text into kCommKeyBytes bytes and names the field by the label text
    // when it refuses.
    const QByteArray key = in.key(edAESKey->text(), lblAESKey->text(), kCommKeyBytes);
    if (in.refused())
        co_return;
    // The key spans travel with the command so traffic texts mask payload bytes 8-23.
    const Command command { kCmdCommKey, encodeCommKey(rbEncAES->isChecked(), key), commKeySpans() };
    // The set reply carries no payload, so only its count of 7 is checked.
    co_await runCommand(m_host, command, expectCount(kCommKeyReplyCount));
}

void CommPage::btnClearAESClick()
{
    // Only the field changes; nothing is sent until Set is pressed.
    edAESKey->setText(defaultCommKey());
}

// ---------------------------------------------------------------- second serial port

QString CommPage::showSecondPort(const SecondPortSettings &settings)
{
    QStringList notes;
    QStringList unlisted;
    // A mode the list lacks is collected as "COMM #2 <mode word> = value" for one combined note.
    if (!selectIfListed(cmbSetComm2, settings.mode))
        unlisted << QStringLiteral("%1 %2 = %3").arg(gbComm2->title(), m_host.Text(TextModeWord)).arg(settings.mode);
    // A speed the list lacks shows as "115200"; the text tells what the reader reported.
    const auto speedIndex = secondPortIndexForSpeed(settings.speed);
    // Example: a reply of 14400 bit/s finds no entry, the list shows 115200 (index 5) and the note
    // gives 14400.
    cmbSetBaud2->setCurrentIndex(speedIndex.value_or(5));
    if (!speedIndex)
        notes << m_host.Text(TextUnlistedSpeed).arg(settings.speed);
    if (!selectIfListed(cmbSetParity2, settings.parity))
        unlisted << QStringLiteral("%1 %2 = %3").arg(gbComm2->title(), m_host.Text(TextParityWord)).arg(settings.parity);
    if (!unlisted.isEmpty())
        notes << m_host.Text(TextUnlistedValues).arg(unlisted.join(QStringLiteral(", ")));
    if (notes.isEmpty())
        return QString();
    // The notes are joined with spaces after message 586; an empty string means the host's plain
    // success text.
    return m_host.Text(586) + QLatin1Char(' ') + notes.join(QLatin1Char(' '));
}

QCoro::Task<> CommPage::btnSetComm2Click()
{
    FieldReader in(m_host);
    SecondPortSettings settings;
    settings.mode = in.listIndex(cmbSetComm2, gbComm2->title());
    // The speed list is named by message 151 if refused, the mode and parity lists by the group
    // title.
    settings.speed = secondPortSpeedForIndex(in.listIndex(cmbSetBaud2, m_host.Text(151)));
    settings.parity = in.listIndex(cmbSetParity2, gbComm2->title());
    if (in.refused())
        co_return;
    // The controls stay as they are: the reply is only checked.
    co_await runCommand(m_host, Command { kCmdSecondPort, encodeSecondPort(settings) }, expectCount(kSecondPortReplyCount));
}

QCoro::Task<> CommPage::btnGetComm2Click()
{
    // An empty payload asks the reader for its settings; a reply that does not decode returns
    // nullopt and the lists stay unchanged.
    co_await runCommand(m_host, Command { kCmdSecondPort, QByteArray() }, [this](const Transaction &t) -> std::optional<QString> {
        const auto settings = decodeSecondPort(t.ReplyBuffer(), t.ReplyCount());
        if (!settings)
            return std::nullopt;
        return showSecondPort(*settings);
    });
}

void CommPage::btn9600Comm2Click()
{
    // Index 1 is 9600 and parity 0 is none; the mode list is left alone.
    cmbSetBaud2->setCurrentIndex(1);
    cmbSetParity2->setCurrentIndex(0);
}

void CommPage::btn18200Comm2Click()
{
    // Index 2 is 19200 and parity 2 is even.
    cmbSetBaud2->setCurrentIndex(2);
    cmbSetParity2->setCurrentIndex(2);
}

void CommPage::btn115200Comm2Click()
{
    // Index 5 is 115200 with no parity.
    cmbSetBaud2->setCurrentIndex(5);
    cmbSetParity2->setCurrentIndex(0);
}

} // namespace q3l
