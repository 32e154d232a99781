/*
 * Builds the "Common" page from five groups made here plus two groups handed in by the caller.
 * Each button is wired to a handler that reads fields, encodes a payload with the devicesettings
 * helpers and sends it through the CommandHost. Field checks go through FieldReader, which stops a
 * handler before anything is sent. Every command except reboot and factory default goes through
 * runCommand with a reply check. After a success, several handlers write back into shared state:
 * the host's DeviceIdentity, and controls of other pages found by object name (pcPort,
 * cmbBaudrate, edCmdID, pnVER, pnPidCid).
 */
#include "commonpage.h"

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
#include "devicesettings.h"
#include "readertext.h"
#include "transaction.h"

namespace q3l {

namespace {

// Messages of this page (resources/messages_admin.tsv).
enum AdminMessage {
    TextNoNameWriteCode = 1100,
};

// The position in this list is the index that encodeLineSettings turns into a speed, so it must
// keep the order of kLineSpeeds in devicesettings.cpp.
const QStringList kLineSpeedItems = { QStringLiteral("4800"), QStringLiteral("9600"), QStringLiteral("19200"), QStringLiteral("38400"),
    QStringLiteral("57600"), QStringLiteral("115200"), QStringLiteral("230400"), QStringLiteral("460800"), QStringLiteral("921600") };
// Positions 0, 1 and 2 are the parity index sent to the reader and the letters n, o and e in
// lineSettingsText.
const QStringList kParityItems = { QStringLiteral("No Parity"), QStringLiteral("Odd Parity"), QStringLiteral("Even Parity") };

// Creates a named combo box already showing items[index].
QComboBox *makeList(QWidget *parent, const QString &name, const QStringList &items, int index)
{
    auto *list = new QComboBox(parent);
    list->setObjectName(name);
    list->addItems(items);
    list->setCurrentIndex(index);
    return list;
}

} // namespace

CommonPage::CommonPage(CommandHost &host, QWidget *autoSendGroup, QWidget *displaySetGroup, QWidget *parent)
    : Page(QStringLiteral("tsCommon"), parent)
    , m_host(host)
{
    // The build methods must run before the grid is filled, because they create the group pointers
    // it places.
    auto *grid = new QGridLayout(content());
    buildUtility(content());
    buildComm(content());
    buildId(content());
    buildDeviceName(content());
    buildFactory(content());

    // The two outside groups are moved under this page's content widget before they are added to
    // the grid.
    autoSendGroup->setParent(content());
    displaySetGroup->setParent(content());

    grid->addWidget(gbUtility, 0, 0);
    grid->addWidget(gbCOMM, 0, 1);
    grid->addWidget(gbID, 1, 0);
    grid->addWidget(gbDeviceName, 2, 0);
    // The factory group spans rows 1 and 2 beside the ID and device-name groups. The stretch on
    // the empty row 5 keeps all groups at the top.
    grid->addWidget(gbFactory, 1, 1, 2, 1);
    grid->addWidget(autoSendGroup, 3, 0, 1, 2);
    grid->addWidget(displaySetGroup, 4, 0, 1, 2);
    grid->setRowStretch(5, 1);
}

void CommonPage::buildUtility(QWidget *parent)
{
    gbUtility = makeGroup(parent, QStringLiteral("gbUtility"), QStringLiteral("System utility"));
    auto *layout = new QHBoxLayout(gbUtility);
    auto *btnSetReboot = makeButton(gbUtility, QStringLiteral("btnSetReboot"), QStringLiteral("Set reboot"));
    auto *btnSetFactory = makeButton(gbUtility, QStringLiteral("btnSetFactory"), QStringLiteral("Set factory default"));
    layout->addWidget(btnSetReboot);
    layout->addWidget(btnSetFactory);
    connect(btnSetReboot, &QPushButton::clicked, this, [this] { btnSetRebootClick(); });
    connect(btnSetFactory, &QPushButton::clicked, this, [this] { btnSetFactoryClick(); });
}

void CommonPage::buildComm(QWidget *parent)
{
    gbCOMM = makeGroup(parent, QStringLiteral("gbCOMM"), QStringLiteral("COMM"));
    auto *layout = new QGridLayout(gbCOMM);
    // Defaults are index 2 (19200) and parity index 2 (Even Parity), the same line as the
    // "19200,E,8,1" preset.
    cmbSetBaud = makeList(gbCOMM, QStringLiteral("cmbSetBaud"), kLineSpeedItems, 2);
    cmbSetParity = makeList(gbCOMM, QStringLiteral("cmbSetParity"), kParityItems, 2);
    auto *btnSetBaudrate = makeButton(gbCOMM, QStringLiteral("btnSetBaudrate"), QStringLiteral("Set"));
    auto *btnComm115200 = makeButton(gbCOMM, QStringLiteral("btnComm115200"), QStringLiteral("115200,N,8,1"));
    auto *btnComm19200 = makeButton(gbCOMM, QStringLiteral("btnComm19200"), QStringLiteral("19200,E,8,1"));
    auto *btnComm9600 = makeButton(gbCOMM, QStringLiteral("btnComm9600"), QStringLiteral("9600,N,8,1"));

    layout->addWidget(makeLabel(gbCOMM, QStringLiteral("lblSetSpeed"), QStringLiteral("Speed:")), 0, 0);
    layout->addWidget(cmbSetBaud, 0, 1);
    layout->addWidget(cmbSetParity, 0, 2);
    layout->addWidget(btnSetBaudrate, 0, 3);
    auto *presets = new QHBoxLayout;
    for (QPushButton *preset : { btnComm115200, btnComm19200, btnComm9600 })
        presets->addWidget(preset);
    layout->addLayout(presets, 1, 0, 1, 4);

    connect(btnSetBaudrate, &QPushButton::clicked, this, [this] { btnSetBaudrateClick(); });
    connect(btnComm115200, &QPushButton::clicked, this, &CommonPage::btnComm115200Click);
    connect(btnComm19200, &QPushButton::clicked, this, &CommonPage::btnComm19200Click);
    connect(btnComm9600, &QPushButton::clicked, this, &CommonPage::btnComm9600Click);
}

void CommonPage::buildId(QWidget *parent)
{
    gbID = makeGroup(parent, QStringLiteral("gbID"), QStringLiteral("ID"));
    auto *layout = new QHBoxLayout(gbID);
    edSetID = makeEdit(gbID, QStringLiteral("edSetID"), QStringLiteral("1"), 4);
    auto *btnIdAdd = makeButton(gbID, QStringLiteral("btnIdAdd"), QStringLiteral("+"));
    auto *btnIdDec = makeButton(gbID, QStringLiteral("btnIdDec"), QStringLiteral("-"));
    for (QPushButton *small : { btnIdAdd, btnIdDec })
        small->setFixedWidth(small->fontMetrics().horizontalAdvance(QStringLiteral("WW")) + 8);
    auto *btnSetID = makeButton(gbID, QStringLiteral("btnSetID"), QStringLiteral("Set"));
    layout->addWidget(edSetID);
    layout->addWidget(btnIdAdd);
    layout->addWidget(btnIdDec);
    layout->addWidget(btnSetID);
    layout->addStretch(1);
    connect(btnIdAdd, &QPushButton::clicked, this, &CommonPage::btnIdAddClick);
    connect(btnIdDec, &QPushButton::clicked, this, &CommonPage::btnIdDecClick);
    connect(btnSetID, &QPushButton::clicked, this, [this] { btnSetIDClick(); });
}

void CommonPage::buildDeviceName(QWidget *parent)
{
    gbDeviceName = makeGroup(parent, QStringLiteral("gbDeviceName"), QStringLiteral("Device name"));
    auto *layout = new QGridLayout(gbDeviceName);
    // Starts at "READER"; the "V" button replaces it with the model name from the host's identity.
    edDeviceName = makeEdit(gbDeviceName, QStringLiteral("edDeviceName"), QStringLiteral("READER"), kDeviceNameBytes);
    auto *btnDefDeviceName = makeButton(gbDeviceName, QStringLiteral("btnDefDeviceName"), QStringLiteral("V"));
    btnDefDeviceName->setFixedWidth(btnDefDeviceName->fontMetrics().horizontalAdvance(QStringLiteral("WW")) + 8);
    auto *btnSetDeviceName = makeButton(gbDeviceName, QStringLiteral("btnSetDeviceName"), QStringLiteral("Set"));
    auto *btnGetDeviceName = makeButton(gbDeviceName, QStringLiteral("btnGetDeviceName"), QStringLiteral("Get"));
    layout->addWidget(edDeviceName, 0, 0);
    layout->addWidget(btnDefDeviceName, 0, 1);
    layout->addWidget(btnSetDeviceName, 0, 2);
    layout->addWidget(makeLabel(gbDeviceName, QStringLiteral("lblMax12Char"), QStringLiteral("(Max 12 Char)")), 1, 0, 1, 2);
    layout->addWidget(btnGetDeviceName, 1, 2);
    connect(btnDefDeviceName, &QPushButton::clicked, this, &CommonPage::btnDefDeviceNameClick);
    connect(btnSetDeviceName, &QPushButton::clicked, this, [this] { btnSetDeviceNameClick(); });
    connect(btnGetDeviceName, &QPushButton::clicked, this, [this] { btnGetDeviceNameClick(); });
}

void CommonPage::buildFactory(QWidget *parent)
{
    // Serial number and PID/CID are shown and read, never written.
    gbFactory = makeGroup(parent, QStringLiteral("gbFactory"), QStringLiteral("S/N PID/CID"));
    auto *layout = new QGridLayout(gbFactory);
    // Holds eight hex digits, the form eightDigitHex writes after a Get.
    edSnSet = makeEdit(gbFactory, QStringLiteral("edSnSet"), QStringLiteral("00000000"), 8);
    edPidCidSet = makeEdit(gbFactory, QStringLiteral("edPidCidSet"), QStringLiteral("00000000"), 8);
    auto *btnSetSN = makeButton(gbFactory, QStringLiteral("btnSetSN"), QStringLiteral("Set S/N PID/CID"));
    auto *chkSnInc = makeCheck(gbFactory, QStringLiteral("chkSnInc"), QStringLiteral("Inc"));
    auto *chkSetSNRead = makeCheck(gbFactory, QStringLiteral("chkSetSNRead"), QStringLiteral("Read"));
    auto *btnGetSN = makeButton(gbFactory, QStringLiteral("btnGetSN"), QStringLiteral("Get S/N PID/CID"));
    auto *btnMemory = makeButton(gbFactory, QStringLiteral("btnMemory"), QStringLiteral("Memory"));

    layout->addWidget(makeLabel(gbFactory, QStringLiteral("lblSnSet"), QStringLiteral("S/N:")), 0, 0);
    layout->addWidget(edSnSet, 0, 1);
    layout->addWidget(makeLabel(gbFactory, QStringLiteral("lblPidCidSet"), QStringLiteral("PID/CID:")), 1, 0);
    layout->addWidget(edPidCidSet, 1, 1);
    layout->addWidget(btnGetSN, 0, 2);
    layout->addWidget(btnMemory, 1, 2);
    layout->addWidget(btnSetSN, 2, 0);
    layout->addWidget(chkSnInc, 2, 1);
    layout->addWidget(chkSetSNRead, 2, 2);
    layout->setColumnStretch(3, 1);
    connect(btnGetSN, &QPushButton::clicked, this, [this] { btnGetSNClick(); });
    connect(btnMemory, &QPushButton::clicked, this, [this] { btnMemoryClick(); });
}

// ---------------------------------------------------------------- reboot, factory default

QCoro::Task<> CommonPage::runSystemAction(int action)
{
    // The payload carries the current DeviceSerial, so it uses whatever serial the last identity
    // read stored.
    const QByteArray payload = encodeSystemAction(m_host.identity().DeviceSerial, static_cast<SystemAction>(action));
    // If the host cannot start a command, the open error is reported and nothing is sent.
    if (!co_await m_host.BeginCommand()) {
        m_host.ReportOpenError();
        co_return;
    }
    co_await pauseMs(200);
    // The reader may restart before it answers: once the request went out, it counts as done.
    co_await m_host.transaction().TransactCommand(kCmdSystem, payload);
    // CommandSucceeded is called whatever TransactCommand returned, with no reply-length check.
    m_host.CommandSucceeded();
}

QCoro::Task<> CommonPage::btnSetRebootClick()
{
    // The SystemAction value is passed as an int and cast back in runSystemAction.
    co_await runSystemAction(static_cast<int>(SystemAction::Reboot));
}

QCoro::Task<> CommonPage::btnSetFactoryClick()
{
    co_await runSystemAction(static_cast<int>(SystemAction::FactoryDefault));
}

// ---------------------------------------------------------------- line speed

QCoro::Task<> CommonPage::btnSetBaudrateClick()
{
    FieldReader in(m_host);
    // Text(151) names the speed list in a refusal; the parity list is named by the group title.
    const int speed = in.listIndex(cmbSetBaud, m_host.Text(151));
    const int parity = in.listIndex(cmbSetParity, gbCOMM->title());
    if (in.refused())
        co_return;
    // Succeeds only when the reply has kShortReplyCount bytes.
    const bool done
        = co_await runCommand(m_host, Command { kCmdLineSettings, encodeLineSettings(speed, parity) }, expectCount(kShortReplyCount));
    if (!done)
        co_return;
    // The reader now listens at the new line: over the serial port the next command follows it.
    auto *pcPort = m_host.control<QTabWidget>(QStringLiteral("pcPort"));
    auto *cmbBaudrate = m_host.control<QComboBox>(QStringLiteral("cmbBaudrate"));
    // The change is followed only when the connection tab shown is the serial one ("tsCom"). If
    // either control is missing, the tool's own line is left untouched.
    if (pcPort && cmbBaudrate && pcPort->currentWidget() && pcPort->currentWidget()->objectName() == QLatin1String("tsCom")) {
        // For example, speed 2 with parity 2 gives "19200,e,8,1". If the list has no such entry,
        // the text is set as typed text instead.
        const QString line = lineSettingsText(speed, parity);
        const int listed = cmbBaudrate->findText(line);
        if (listed >= 0)
            cmbBaudrate->setCurrentIndex(listed);
        else
            cmbBaudrate->setCurrentText(line);
    }
}

void CommonPage::btnComm115200Click()
{
    // Index 5 is 115200 and parity 0 is No Parity. The presets only select list entries; nothing
    // is sent until "Set".
    cmbSetBaud->setCurrentIndex(5);
    cmbSetParity->setCurrentIndex(0);
}

void CommonPage::btnComm19200Click()
{
    // Index 2 is 19200, with Even Parity.
    cmbSetBaud->setCurrentIndex(2);
    cmbSetParity->setCurrentIndex(2);
}

void CommonPage::btnComm9600Click()
{
    // Index 1 is 9600, with No Parity.
    cmbSetBaud->setCurrentIndex(1);
    cmbSetParity->setCurrentIndex(0);
}

// ---------------------------------------------------------------- device ID

QCoro::Task<> CommonPage::btnSetIDClick()
{
    FieldReader in(m_host);
    // Bounded to 0..65535, so the cast to quint16 keeps the value.
    const auto id = static_cast<quint16>(in.number(edSetID->text(), gbID->title(), 0, 65535));
    if (in.refused())
        co_return;
    const bool done = co_await runCommand(
        m_host, Command { kCmdDeviceId, encodeDeviceId(m_host.identity().DeviceSerial, id) }, expectCount(kShortReplyCount));
    if (!done)
        co_return;
    // The reader answers to its new ID from now on; so does every command addressed by ID.
    m_host.identity().DeviceId = id;
    // The command ID field shows the new ID padded to four digits; for example, 7 becomes "0007".
    if (auto *edCmdID = m_host.control<QLineEdit>(QStringLiteral("edCmdID")))
        edCmdID->setText(QStringLiteral("%1").arg(id, 4, 10, QLatin1Char('0')));
}

// The upper limit is one below 999999999999999999, so the sum stays within that bound. Text that
// does not parse is left as it is: "41" becomes "42", while "abc" stays.
void CommonPage::btnIdAddClick()
{
    // No upper bound here: a number past the ID range is refused by "Set".
    if (const auto number = parseNumber(edSetID->text(), 0, 999999999999999999LL - 1))
        edSetID->setText(QString::number(*number + 1));
}

void CommonPage::btnIdDecClick()
{
    // Only values of 2 or more are lowered, so this button never takes the field below 1; "1" and
    // "0" stay unchanged.
    if (const auto number = parseNumber(edSetID->text(), 0, 999999999999999999LL); number && *number >= 2)
        edSetID->setText(QString::number(*number - 1));
}

// ---------------------------------------------------------------- device name

QCoro::Task<> CommonPage::btnSetDeviceNameClick()
{
    FieldReader in(m_host);
    // The name is encoded in the reader's code page and must fit in kDeviceNameBytes bytes, or the
    // field is refused.
    const QByteArray name
        = in.readerText(edDeviceName->text(), gbDeviceName->title(), ReaderTextForm { false, m_host.readerCodePage() }, kDeviceNameBytes);
    if (in.refused())
        co_return;
    // The write code is a setting the tool only reads; it is never shown.
    const auto code = parseNameWriteCode(m_host.storedSetting(QStringLiteral("NameWriteCode"), QString()));
    // A missing or malformed stored code refuses the command with message 1100, so no name is sent
    // without it.
    if (!code) {
        m_host.RefuseCommand(m_host.Text(TextNoNameWriteCode));
        co_return;
    }
    // The payload is the write code followed by the padded name, and the KeySpan covers the first
    // kNameWriteCodeBytes bytes, where the code sits.
    const Command command { kCmdDeviceName, encodeDeviceNameWrite(*code, name), KeySpans { KeySpan { 0, kNameWriteCodeBytes } } };
    // The write succeeds only when the reply has kLongReplyCount bytes.
    co_await runCommand(m_host, command, expectCount(kLongReplyCount));
}

QCoro::Task<> CommonPage::btnGetDeviceNameClick()
{
    const ReaderTextForm form { false, m_host.readerCodePage() };
    const Command command { kCmdDeviceName, QByteArray(), {}, 100 };
    // The reply must have kLongReplyCount bytes before the handler decodes kDeviceNameBytes bytes
    // starting at byte 7.
    co_await runCommand(m_host, command, expectCount(kLongReplyCount, [this, form](const Transaction &t) {
        // Up to the first zero byte; blanks the reader keeps stay.
        edDeviceName->setText(decodeReaderText(t.ReplyBuffer() + 7, kDeviceNameBytes, form));
    }));
}

void CommonPage::btnDefDeviceNameClick()
{
    // Only fills the field; nothing is sent until "Set".
    edDeviceName->setText(m_host.identity().DeviceModelName);
}

// ---------------------------------------------------------------- serial number, memory

QCoro::Task<> CommonPage::btnGetSNClick()
{
    // identityRequest gives the fixed request payload. A reply of the wrong length yields nullopt
    // and leaves the identity and the fields unchanged.
    co_await runCommand(m_host, Command { kCmdIdentity, identityRequest() }, [this](const Transaction &t) -> std::optional<QString> {
        const auto record = decodeIdentityRecord(t.ReplyBuffer(), t.ReplyCount());
        if (!record)
            return std::nullopt;
        // Later commands that name the reader use the serial number just read.
        DeviceIdentity &identity = m_host.identity();
        identity.DeviceModelCode = record->modelCode;
        identity.DeviceId = record->deviceId;
        identity.DeviceVersion = record->version;
        identity.DeviceSerial = record->serial;
        identity.DevicePidCid = record->pidCid;
        if (auto *pnVER = m_host.control<QLabel>(QStringLiteral("pnVER")))
            pnVER->setText(identityVersionText(*record));
        if (auto *pnPidCid = m_host.control<QLabel>(QStringLiteral("pnPidCid")))
            pnPidCid->setText(identityPidCidText(record->pidCid));
        // Both fields get eight upper-case hex digits; for example, a serial of 0x1A2B shows as
        // "00001A2B".
        edSnSet->setText(eightDigitHex(record->serial));
        edPidCidSet->setText(eightDigitHex(record->pidCid));
        return QString();
    });
}

QCoro::Task<> CommonPage::btnMemoryClick()
{
    // The reply must have kShortReplyCount bytes. The two chip IDs become one line of text, such
    // as "FRAM=1Mb(128KB)   FLASH=64Mb(8MB)".
    co_await runCommand(m_host, Command { kCmdMemory, QByteArray() }, [](const Transaction &t) -> std::optional<QString> {
        const auto ids = decodeMemoryIds(t.ReplyBuffer(), t.ReplyCount());
        if (!ids)
            return std::nullopt;
        return memoryText(*ids);
    });
}

} // namespace q3l
