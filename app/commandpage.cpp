/*
 * Builds the command-test page and runs a raw command, typed as hex, through the host's command
 * wrappers. The page also holds the ID/SN radio buttons and the CRC box that addressing reads.
 * btnSendCommandClick checks the command, the payload and its length before BeginCommand opens the
 * link. It then sends through the shared transaction and shows the sent hex, the received hex and
 * the reply as text. replyAsciiText makes the text for that last box.
 */
#include "commandpage.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "commandhost.h"
#include "linktexts.h"
#include "transaction.h"

namespace q3l {

QString replyAsciiText(const std::uint8_t *reply, int count, ReaderCodePage codePage)
{
    // Skips leading control bytes, blanks and bytes from 0x80 upward; for the bytes 00 06 41 42
    // the scan stops at index 2, so decoding starts at 41.
    int first = -1;
    for (int i = 0; i < count; ++i) {
        if (reply[i] > 0x20 && reply[i] < 0x80) {
            first = i;
            break;
        }
    }
    // A reply with no visible character gives an empty text, and nothing is decoded.
    if (first < 0)
        return QString();
    return decodeReaderText(reply + first, count - first, ReaderTextForm { false, codePage });
}

CommandPage::CommandPage(CommandHost &host, QWidget *parent)
    : Page(QStringLiteral("tsCommand"), parent)
    , m_host(host)
{
    auto *outer = new QVBoxLayout(content());
    auto *gbCommand = makeGroup(content(), QStringLiteral("gbCommand"), QStringLiteral("Command test"));
    outer->addWidget(gbCommand);
    outer->addStretch(1);

    auto *grid = new QGridLayout(gbCommand);
    edCommandSend = makeEdit(gbCommand, QStringLiteral("edCommandSend"), QStringLiteral("0001"), 4);
    edCommandSendData = makeEdit(gbCommand, QStringLiteral("edCommandSendData"), QString(), 512);
    auto *btnSendCommand = makeButton(gbCommand, QStringLiteral("btnSendCommand"), QStringLiteral("Send command"));
    edCommandTX = makeReadOnlyEdit(gbCommand, QStringLiteral("edCommandTX"));
    edCommandRecv = makeReadOnlyEdit(gbCommand, QStringLiteral("edCommandRecv"));
    edRecvAsc = makeReadOnlyEdit(gbCommand, QStringLiteral("edRecvAsc"));

    auto *sendRow = new QHBoxLayout;
    sendRow->addWidget(edCommandSend);
    sendRow->addWidget(edCommandSendData, 1);
    sendRow->addWidget(btnSendCommand);
    grid->addWidget(makeLabel(gbCommand, QStringLiteral("lblCommandSend"), QStringLiteral("Send command(Hex):")), 0, 0);
    grid->addLayout(sendRow, 0, 1);
    grid->addWidget(makeLabel(gbCommand, QStringLiteral("lblCommandTX"), QStringLiteral("Transmit data(Hex):")), 1, 0);
    grid->addWidget(edCommandTX, 1, 1);
    grid->addWidget(makeLabel(gbCommand, QStringLiteral("lblCommandRX"), QStringLiteral("Receive data(Hex):")), 2, 0);
    grid->addWidget(edCommandRecv, 2, 1);
    grid->addWidget(makeLabel(gbCommand, QStringLiteral("lblRecvAsc"), QStringLiteral("ASCII Data :")), 3, 0);
    grid->addWidget(edRecvAsc, 3, 1);

    // Addressing and CRC for every command of the program.
    rbCmdID = new QRadioButton(QStringLiteral("ID:"), gbCommand);
    rbCmdID->setObjectName(QStringLiteral("rbCmdID"));
    rbCmdSN = new QRadioButton(QStringLiteral("SN:"), gbCommand);
    rbCmdSN->setObjectName(QStringLiteral("rbCmdSN"));
    // Both may be unchecked (unaddressed), so the exclusion is done by hand.
    connect(rbCmdID, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            rbCmdSN->setChecked(false);
    });
    connect(rbCmdSN, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            rbCmdID->setChecked(false);
    });
    // Turning auto-exclusion off lets Button3Click uncheck both buttons; with it on, Qt would keep
    // a checked button checked, and the toggled handlers above would not be needed.
    rbCmdID->setAutoExclusive(false);
    rbCmdSN->setAutoExclusive(false);
    edCmdID = makeEdit(gbCommand, QStringLiteral("edCmdID"), QStringLiteral("0001"), 4);
    limitTyping(edCmdID, 4, true);
    edCmdSN = makeEdit(gbCommand, QStringLiteral("edCmdSN"), QStringLiteral("23550001"), 8);
    limitTyping(edCmdSN, 8, true);
    chkCmdCRC = makeCheck(gbCommand, QStringLiteral("chkCmdCRC"), QStringLiteral("CRC"));
    auto *button3 = makeButton(gbCommand, QStringLiteral("Button3"), QStringLiteral("X"));
    button3->setMaximumWidth(button3->fontMetrics().horizontalAdvance(QStringLiteral("XX")) + 20);

    auto *addressRow = new QHBoxLayout;
    addressRow->addWidget(rbCmdID);
    addressRow->addWidget(edCmdID);
    addressRow->addSpacing(12);
    addressRow->addWidget(rbCmdSN);
    addressRow->addWidget(edCmdSN);
    addressRow->addSpacing(12);
    addressRow->addWidget(chkCmdCRC);
    addressRow->addWidget(button3);
    addressRow->addStretch(1);
    grid->addLayout(addressRow, 4, 1);

    connect(btnSendCommand, &QPushButton::clicked, this, [this] { btnSendCommandClick(); });
    connect(button3, &QPushButton::clicked, this, &CommandPage::Button3Click);
}

std::optional<Addressing> CommandPage::addressing(FieldError *error) const
{
    // With neither button checked, the addressing keeps the mode it starts with, and only the CRC
    // flag comes from the page.
    Addressing a;
    a.crc = chkCmdCRC->isChecked();
    if (rbCmdID->isChecked()) {
        // The ID is limited to 0..65535, so the 16-bit cast below keeps every accepted value.
        const auto id = parseNumber(edCmdID->text(), 0, 65535);
        if (!id) {
            if (error)
                *error = FieldError { fieldCaption(rbCmdID->text()), edCmdID->text(), m_host.Text(TextExpectNumber).arg(0).arg(65535) };
            return std::nullopt;
        }
        a.mode = AddressMode::ById;
        a.deviceId = static_cast<std::uint16_t>(*id);
    } else if (rbCmdSN->isChecked()) {
        // The serial takes at most 32 bits of hex, so the cast below keeps every accepted value;
        // "23550001" stays 0x23550001.
        const auto serial = parseHexNumber(edCmdSN->text(), 0xFFFFFFFFULL);
        if (!serial) {
            if (error)
                *error = FieldError { fieldCaption(rbCmdSN->text()), edCmdSN->text(), m_host.Text(TextExpectHexNumber).arg(8) };
            return std::nullopt;
        }
        a.mode = AddressMode::BySerial;
        a.serial = static_cast<std::uint32_t>(*serial);
    }
    return a;
}

void CommandPage::setAddressTexts(const QString &id, const QString &serial)
{
    edCmdID->setText(id);
    edCmdSN->setText(serial);
}

void CommandPage::Button3Click()
{
    rbCmdID->setChecked(false);
    rbCmdSN->setChecked(false);
    chkCmdCRC->setChecked(false);
}

QCoro::Task<> CommandPage::btnSendCommandClick()
{
    edCommandTX->clear();
    edCommandRecv->clear();
    edRecvAsc->clear();
    // Every typed character must land in a byte, in order; anything else is refused before
    // anything is sent.
    const QString commandCaption = fieldCaption(m_host.Text(847));
    // Only the form of the command is checked here; SendHexCommand parses the typed text again
    // when it sends.
    if (!parseHexCommand(edCommandSend->text())) {
        m_host.RefuseInput(FieldError { commandCaption, edCommandSend->text(), m_host.Text(TextExpectCommandBytes) });
        co_return;
    }
    const QString dataCaption = commandCaption + QStringLiteral(" - ") + m_host.Text(TextDataField);
    const auto payload = parseHexPayload(edCommandSendData->text());
    if (!payload) {
        m_host.RefuseInput(FieldError { dataCaption, edCommandSendData->text(), m_host.Text(TextExpectHexPairs) });
        co_return;
    }
    FieldError addressError;
    // The payload limit depends on the chosen addressing, so the length is compared only when the
    // address converts.
    if (const auto chosen = addressing(&addressError); chosen && payload->size() > maxPayloadLength(*chosen)) {
        m_host.RefuseCommand(
            m_host.Text(TextPayloadTooLong).arg(dataCaption, QString::number(payload->size()), QString::number(maxPayloadLength(*chosen))));
        co_return;
    }
    // Every input error is reported before this point, so a refused entry never opens the link.
    if (!co_await m_host.BeginCommand()) {
        m_host.ReportOpenError();
        co_return;
    }
    // Gives the reader time after the link opens, before the first request.
    co_await pauseMs(100);
    Transaction &t = m_host.transaction();
    // The texts are passed as typed; on failure the three result boxes stay empty from the
    // clearing at the start of the handler.
    if (!co_await t.SendHexCommand(edCommandSend->text(), edCommandSendData->text())) {
        m_host.CommandFailed();
        co_return;
    }
    edCommandTX->setText(t.TxHexText);
    edCommandRecv->setText(t.RxHexText);
    // The reply text is decoded in the code page the host reports for the connected reader, and
    // only after a successful exchange.
    edRecvAsc->setText(replyAsciiText(t.ReplyBuffer(), t.ReplyCount(), m_host.readerCodePage()));
    m_host.CommandSucceeded();
}

} // namespace q3l
