/*
 * Implements the reader's administrative commands and their command-line options.
 * addAdminHandlers() registers handlers that read or change Reader::admin, the id and the line
 * speed through the HandlerContext. It also registers extractors that mark key and write-code
 * bytes so the log can hide them. startAdmin() resets the admin state at power-up.
 * addAdminOptions() and applyAdminOptions() parse --fram and --flash into the bus options that the
 * memory command reports.
 */
#include "sim_admin.h"

#include <algorithm>
#include <array>

#include <QCommandLineParser>

#include "bytes.h"
#include "readerlogic.h"

namespace q3l::sim {

namespace {

namespace admincmd {
constexpr std::uint16_t DeviceId = 0x0002;
constexpr std::uint16_t LineSettings = 0x0004;
constexpr std::uint16_t SecondPort = 0x0005;
constexpr std::uint16_t System = 0x000F;
constexpr std::uint16_t CommKey = 0x0011;
constexpr std::uint16_t Memory = 0x001F;
constexpr std::uint16_t CardTypes = 0x0203;
} // namespace admincmd

constexpr int kBlockLength = 8;
constexpr int kCommKeyRequestLength = 24;
constexpr int kCommKeyOffset = 8;
constexpr int kCommKeyLength = 16;
// lineSettings() accepts only these baud values.
constexpr std::array<quint32, 9> kLineSpeeds = { 4800, 9600, 19200, 38400, 57600, 115200, 230400, 460800, 921600 };

const std::uint8_t *bytesOf(const QByteArray &payload)
{
    return reinterpret_cast<const std::uint8_t *>(payload.constData());
}

// Commands that name the reader by its serial number (reboot, factory default, device ID)
// are taken only by that reader; any other stays silent.
bool namesThisReader(const HandlerContext &context)
{
    const QByteArray &payload = context.request.payload;
    // The request must be exactly 8 bytes, with this reader's serial in the first four.
    return payload.size() == kBlockLength && q3l::readU32(bytesOf(payload), 0) == context.reader.serial;
}

// An 8-byte block kept by the reader: an empty request reads it, an 8-byte one replaces it
// and is echoed; anything else gets a bare acknowledge and changes nothing.
std::optional<QByteArray> keptBlock(HandlerContext &context, QByteArray &block)
{
    const QByteArray &payload = context.request.payload;
    if (payload.isEmpty())
        return block;
    if (payload.size() != kBlockLength)
        return QByteArray();
    block = payload;
    return block;
}

// 0x000F: action 1 reboot, 2 factory default (power-up settings back; ID, line and name kept).
std::optional<QByteArray> systemAction(HandlerContext &context)
{
    if (!namesThisReader(context))
        return std::nullopt;
    Reader &reader = context.reader;
    // Index 7 exists because namesThisReader() required exactly 8 bytes.
    switch (context.request.payload.at(7)) {
    case 1:
        ++reader.admin.reboots;
        return QByteArray();
    case 2: {
        // Every identity field is then copied from the reader, so the id, the name and the serial
        // survive the default.
        ReaderIdentity identity;
        identity.model = reader.model;
        identity.serial = reader.serial;
        identity.id = reader.id;
        identity.version = reader.version;
        identity.pidCid = reader.pidCid;
        identity.name = reader.name;
        Reader fresh = poweredUpReader(identity, context.options);
        // The line speed, the line settings and the reboot count carry over, and the default count
        // rises by one. requestCount is moved so that sequence numbers continue; handle() has
        // already counted this request.
        fresh.lineBaud = reader.lineBaud;
        fresh.admin.lineSettings = reader.admin.lineSettings;
        fresh.admin.reboots = reader.admin.reboots;
        fresh.admin.factoryDefaults = reader.admin.factoryDefaults + 1;
        fresh.requestCount = std::move(reader.requestCount);
        // context.reader is the bus's own reader, so the bus now holds the fresh state.
        reader = std::move(fresh);
        return QByteArray();
    }
    default:
        return std::nullopt;
    }
}

// 0x0002: serial number, new ID, 00 00. Echoed; the reader then answers to the new ID.
std::optional<QByteArray> deviceId(HandlerContext &context)
{
    Reader &reader = context.reader;
    // An empty request reads back 8 bytes: serial (4), id (2) and two zero bytes.
    if (context.request.payload.isEmpty()) {
        QByteArray out;
        q3l::appendU32(out, reader.serial);
        q3l::appendU16(out, reader.id);
        q3l::appendU16(out, 0);
        return out;
    }
    if (!namesThisReader(context))
        return std::nullopt;
    // Bytes 4..5 hold the new id; later requests addressed by id must use it.
    reader.id = q3l::readU16(bytesOf(context.request.payload), 4);
    return context.request.payload;
}

// 0x0004: baud rate, parity, 8, 1, 0. Echoed; from then on the reader listens at that speed.
std::optional<QByteArray> lineSettings(HandlerContext &context)
{
    const QByteArray &payload = context.request.payload;
    Reader &reader = context.reader;
    if (payload.isEmpty())
        return reader.admin.lineSettings;
    if (payload.size() != kBlockLength)
        return QByteArray();
    const quint32 baud = q3l::readU32(bytesOf(payload), 0);
    const bool known = std::find(kLineSpeeds.begin(), kLineSpeeds.end(), baud) != kLineSpeeds.end();
    // A valid request has a baud from the table, parity 0..2, 8 data bits and 1 stop bit. For
    // example, 115200 / 0 / 8 / 1 is accepted, while a baud of 12345 gets a bare acknowledge and
    // changes nothing.
    if (!known || payload.at(4) > 2 || payload.at(5) != 8 || payload.at(6) != 1)
        return QByteArray();
    reader.admin.lineSettings = payload;
    // From now on handle() ignores this reader on a serial line at any other speed; TCP requests,
    // which arrive with speed 0, are unaffected.
    reader.lineBaud = static_cast<int>(baud);
    return payload;
}

std::optional<QByteArray> cardTypes(HandlerContext &context)
{
    return keptBlock(context, context.reader.admin.cardTypes);
}

std::optional<QByteArray> secondPort(HandlerContext &context)
{
    return keptBlock(context, context.reader.admin.secondPort);
}

// 0x001F: FRAM and flash identifiers.
std::optional<QByteArray> memory(HandlerContext &context)
{
    // The 8-byte reply comes from the bus options, not from reader state.
    QByteArray out;
    q3l::appendU32(out, context.options.admin.framId);
    q3l::appendU32(out, context.options.admin.flashId);
    return out;
}

// 0x0011: mode byte, 7 zeros, 16 key bytes. Kept in memory only; a bare acknowledge.
std::optional<QByteArray> commKey(HandlerContext &context)
{
    const QByteArray &payload = context.request.payload;
    // Any other length gets no answer.
    if (payload.size() != kCommKeyRequestLength)
        return std::nullopt;
    context.reader.admin.commMode = static_cast<std::uint8_t>(payload.at(0));
    // Bytes 8..23 of the 24-byte request.
    context.reader.admin.commKey = payload.mid(kCommKeyOffset, kCommKeyLength);
    return QByteArray();
}

// An unset option leaves the default in place and succeeds. "0x7FC22508" has its prefix stripped
// and is parsed as hexadecimal. A bare "0x" (empty text) or a value of nine digits is rejected
// with an error message.
bool hexWordOption(const QCommandLineParser &parser, const QString &name, quint32 *value, QString *error)
{
    if (!parser.isSet(name))
        return true;
    QString text = parser.value(name).trimmed();
    if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        text = text.mid(2);
    bool ok = false;
    const qulonglong number = text.toULongLong(&ok, 16);
    if (!ok || text.isEmpty() || text.size() > 8 || number > 0xFFFFFFFFULL) {
        if (error)
            *error = QStringLiteral("--%1 \"%2\" is not a hexadecimal number of at most 8 digits").arg(name, parser.value(name));
        return false;
    }
    *value = static_cast<quint32>(number);
    return true;
}

} // namespace

QByteArray defaultCardTypes()
{
    return QByteArray::fromHex("03000101000A0000");
}

QByteArray defaultSecondPort()
{
    return QByteArray::fromHex("000001C200000801");
}

QByteArray defaultLineSettings()
{
    return QByteArray::fromHex("00004B0002080100");
}

void addAdminHandlers(HandlerTable &table)
{
    table.emplace(admincmd::System, systemAction);
    table.emplace(admincmd::DeviceId, deviceId);
    table.emplace(admincmd::LineSettings, lineSettings);
    table.emplace(admincmd::CardTypes, cardTypes);
    table.emplace(admincmd::SecondPort, secondPort);
    table.emplace(admincmd::Memory, memory);
    table.emplace(admincmd::CommKey, commKey);
    // Keys and write codes never show in the verbose log.
    table.keyBytes.emplace(admincmd::CommKey, [](const QByteArray &payload) {
        // The span is marked only when the payload reaches 24 bytes.
        return payload.size() >= kCommKeyOffset + kCommKeyLength ? q3l::KeySpans { q3l::KeySpan { kCommKeyOffset, kCommKeyLength } }
                                                                 : q3l::KeySpans {};
    });
    table.keyBytes.emplace(kCmdDeviceName, [](const QByteArray &payload) {
        // Only a 16-byte write carries a write code, in its first four bytes.
        return payload.size() == kDeviceNameRecordLength ? q3l::KeySpans { q3l::KeySpan { 0, kNameWriteCodeLength } } : q3l::KeySpans {};
    });
}

void startAdmin(Reader &reader, const BusOptions &)
{
    // systemAction copies the carried-over fields back after this reset during a factory default.
    reader.admin = AdminState {};
}

void addAdminOptions(QCommandLineParser &parser)
{
    parser.addOptions({
        { QStringLiteral("fram"), QStringLiteral("FRAM identifier the memory command reports, hexadecimal (default 7FC22508)."),
            QStringLiteral("HEX8") },
        { QStringLiteral("flash"), QStringLiteral("Serial-flash identifier the memory command reports, hexadecimal (default 00C84017)."),
            QStringLiteral("HEX8") },
    });
}

bool applyAdminOptions(const QCommandLineParser &parser, BusOptions &options, QString *error)
{
    // The flags are checked in order, so --flash is not parsed once --fram fails, and the error
    // names the first bad flag.
    return hexWordOption(parser, QStringLiteral("fram"), &options.admin.framId, error)
        && hexWordOption(parser, QStringLiteral("flash"), &options.admin.flashId, error);
}

} // namespace q3l::sim
