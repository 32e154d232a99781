/*
 * Simulates every reader on one bus. ReaderBus builds its readers from one identity, powers each
 * up through every part's start function, and routes each parsed request to the reader it
 * addresses. handle() counts the request on that reader. It then runs the command's handler from
 * the table built by defaultHandlers(), or storeOrRecall() for commands without one, and wraps any
 * returned payload in a reply frame carrying the reader's own address. Handlers receive a
 * HandlerContext that refers to the reader, the request and the shared bus options, and they
 * change the reader in place. A nullopt payload means silence, and an empty one means a bare
 * acknowledge.
 */
#include "readerlogic.h"

#include <utility>

#include "bytes.h"

namespace q3l::sim {
namespace {

using q3l::appendU16;
using q3l::appendU32;

// Two u16 values (model, id), version, two zero bytes, then two u32 values (serial, PID/CID) add
// up to the 16-byte long form.
QByteArray longIdentity(const Reader &reader)
{
    QByteArray out;
    out.reserve(16);
    appendU16(out, reader.model);
    appendU16(out, reader.id);
    appendU16(out, reader.version);
    appendU16(out, 0);
    appendU32(out, reader.serial);
    appendU32(out, reader.pidCid);
    return out;
}

// The 8-byte short form puts the serial before the id, which is the reverse of the long form.
QByteArray shortIdentity(const Reader &reader)
{
    QByteArray out;
    out.reserve(8);
    appendU16(out, reader.model);
    appendU32(out, reader.serial);
    appendU16(out, reader.id);
    return out;
}

// The name is always held at kDeviceNameLength bytes (by the constructor and by deviceName), so
// appending 16 - 12 = 4 zeros gives the 16-byte record.
QByteArray nameRecord(const Reader &reader)
{
    QByteArray out = reader.name;
    out.append(kDeviceNameRecordLength - kDeviceNameLength, '\0');
    return out;
}

// Command 1. The tool asks with 00 01 00 00 00 00 00 00; an empty payload is a probe
// (it follows a bare acknowledge).
std::optional<QByteArray> identity(HandlerContext &context)
{
    // Whether the payload is empty only matters in Ack mode.
    const bool probe = context.request.payload.isEmpty();
    switch (context.options.identity) {
    case IdentityMode::Long:
        return longIdentity(context.reader);
    case IdentityMode::Short:
        return shortIdentity(context.reader);
    case IdentityMode::Ack:
        // In Ack mode, a full request gets an empty payload, which handle() turns into a bare
        // acknowledge.
        return probe ? shortIdentity(context.reader) : QByteArray();
    }
    // Reached only for a mode value outside the three enumerators, and answered with a bare
    // acknowledge.
    return QByteArray();
}

// Command 3. Empty payload: read the name. 16 bytes: write code (4) and name (12).
std::optional<QByteArray> deviceName(HandlerContext &context)
{
    const QByteArray &payload = context.request.payload;
    if (payload.isEmpty())
        return nameRecord(context.reader);
    // Any length other than 16 gets a bare acknowledge and leaves the name unchanged.
    if (payload.size() != kDeviceNameRecordLength)
        return QByteArray();
    const QByteArray &code = context.options.nameWriteCode;
    // An empty configured code accepts any first four bytes.
    if (!code.isEmpty() && payload.left(kNameWriteCodeLength) != code)
        return QByteArray();
    // Bytes 4..15 become the name, so the reply puts the name first and four zeros after it,
    // rather than echoing the write code. For example, code + "LOBBY" + 7 zeros is stored as a
    // 12-byte name.
    context.reader.name = payload.mid(kNameWriteCodeLength, kDeviceNameLength);
    return nameRecord(context.reader);
}

// Command 0x0204: 8-byte mode record, read with an empty payload, written with a full one.
std::optional<QByteArray> ledBuzzerMode(HandlerContext &context)
{
    const QByteArray &payload = context.request.payload;
    if (payload.isEmpty())
        return context.reader.ledBuzzerMode;
    // Only an exact 8-byte record is stored; any other length gets a bare acknowledge.
    if (payload.size() != kDefaultSettingLength)
        return QByteArray();
    context.reader.ledBuzzerMode = payload;
    return context.reader.ledBuzzerMode;
}

// Command 0x0201: the reader performs the action; nothing is kept.
std::optional<QByteArray> readerAction(HandlerContext &)
{
    // Every payload gets a bare acknowledge, and no reader state changes.
    return QByteArray();
}

} // namespace

QByteArray defaultLedBuzzerMode()
{
    return QByteArray::fromHex("0001001E001E0000");
}

// "READER" (6 bytes) becomes READER plus 6 zeros, and a 20-byte name is cut to its first 12 bytes.
QByteArray normalisedName(const QByteArray &name)
{
    QByteArray out = name.left(kDeviceNameLength);
    out.append(kDeviceNameLength - out.size(), '\0');
    return out;
}

// lineBaud keeps its default of 0, so a new reader accepts requests at any line speed.
Reader::Reader(const ReaderIdentity &identity)
    : model(identity.model)
    , serial(identity.serial)
    , id(identity.id)
    , version(identity.version)
    , pidCid(identity.pidCid)
    , name(normalisedName(identity.name))
    , ledBuzzerMode(defaultLedBuzzerMode())
{ }

// Also used by the factory-default action, which rebuilds a reader from its kept identity.
Reader poweredUpReader(const ReaderIdentity &identity, const BusOptions &options)
{
    Reader reader(identity);
    startAdmin(reader, options);
    startReaderIo(reader, options);
    startDisplay(reader, options);
    startCards(reader, options);
    startNfc(reader, options);
    startElevator(reader, options);
    startUpload(reader, options);
    return reader;
}

// Uses find, so a const lookup never inserts an entry; a command never seen counts 0.
std::uint64_t Reader::countOf(std::uint16_t command) const
{
    const auto it = requestCount.find(command);
    return it == requestCount.end() ? 0 : it->second;
}

std::optional<QByteArray> storeOrRecall(HandlerContext &context)
{
    const std::uint16_t command = context.request.command;
    const QByteArray &payload = context.request.payload;
    auto &stored = context.reader.stored;
    if (!payload.isEmpty()) {
        // A reader's memory is fixed: a bounded record per command, a bounded number of them.
        const auto it = stored.find(command);
        // Only a new command is refused once 64 distinct commands are stored; overwriting an
        // already stored command is always allowed.
        if (it == stored.end() && stored.size() >= static_cast<std::size_t>(kStoredSettingCount))
            return QByteArray();
        // Reuses the lookup result, and falls back to operator[] only to insert the new entry.
        QByteArray &kept = it != stored.end() ? it->second : stored[command];
        // A 100-byte payload keeps and echoes its first 64 bytes, while a 10-byte payload is kept
        // whole.
        kept = payload.left(kStoredSettingLength);
        // Drops spare capacity, so memory use stays at the kept bytes.
        kept.squeeze();
        return kept;
    }
    const auto it = stored.find(command);
    if (it == stored.end())
        return QByteArray(kDefaultSettingLength, '\0');
    return it->second;
}

HandlerTable defaultHandlers()
{
    HandlerTable table;
    table.emplace(kCmdIdentity, identity);
    table.emplace(kCmdDeviceName, deviceName);
    table.emplace(kCmdLedBuzzerMode, ledBuzzerMode);
    table.emplace(kCmdReaderAction, readerAction);
    addAdminHandlers(table);
    addReaderIoHandlers(table);
    addDisplayHandlers(table);
    addCardsHandlers(table);
    addNfcHandlers(table);
    addElevatorHandlers(table);
    addUploadHandlers(table);
    return table;
}

// A readerCount below 1 still gives one reader, so addressee() can always return index 0. With
// first id 1, serial 0x23550001 and count 3, the ids are 1..3 and the serials end in 01..03. The
// id wraps at 16 bits.
ReaderBus::ReaderBus(const ReaderIdentity &first, int readerCount, BusOptions options)
    : m_options(std::move(options))
    , m_handlers(defaultHandlers())
{
    const int count = readerCount < 1 ? 1 : readerCount;
    m_readers.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        ReaderIdentity identity = first;
        identity.id = static_cast<std::uint16_t>(first.id + i);
        identity.serial = first.serial + static_cast<std::uint32_t>(i);
        m_readers.push_back(poweredUpReader(identity, m_options));
    }
}

q3l::KeySpans ReaderBus::keyBytesOf(const q3l::ParsedRequest &request) const
{
    const auto it = m_handlers.keyBytes.find(request.command);
    // A command without a registered extractor has no key bytes.
    return it == m_handlers.keyBytes.end() ? q3l::KeySpans() : it->second(request.payload);
}

void ReaderBus::setHandler(std::uint16_t command, CommandHandler handler)
{
    // Overwrites any existing handler for the command, including the defaults.
    m_handlers[command] = std::move(handler);
}

std::optional<int> ReaderBus::addressee(const q3l::Addressing &addressing) const
{
    // With no address, reader 0 answers. By id or serial, the lowest index wins when two readers
    // share the value, for example after a device-ID change.
    switch (addressing.mode) {
    case q3l::AddressMode::None:
        return 0;
    case q3l::AddressMode::ById:
        for (std::size_t i = 0; i < m_readers.size(); ++i) {
            if (m_readers[i].id == addressing.deviceId)
                return static_cast<int>(i);
        }
        break;
    case q3l::AddressMode::BySerial:
        for (std::size_t i = 0; i < m_readers.size(); ++i) {
            if (m_readers[i].serial == addressing.serial)
                return static_cast<int>(i);
        }
        break;
    }
    return std::nullopt;
}

std::optional<Answer> ReaderBus::handle(const q3l::ParsedRequest &request, int channelBaud)
{
    const auto index = addressee(request.addressing);
    if (!index)
        return std::nullopt;
    Reader &target = reader(*index);
    // A value of 0 on either side disables the check. A request at 9600 to a reader set to 115200
    // gets no answer at all.
    if (channelBaud != 0 && target.lineBaud != 0 && channelBaud != target.lineBaud)
        return std::nullopt;

    Answer answer;
    answer.readerIndex = *index;
    answer.command = request.command;
    // The count rises before answersCommand and the handler run, so requests that end silent or
    // unanswered still advance the 1-based sequence.
    answer.sequence = ++target.requestCount[request.command];
    // Copying the request addressing keeps its mode and CRC choice. The id and serial are taken
    // before the handler runs, so a reply to a device-ID change still carries the old id.
    answer.replyAddressing = request.addressing;
    answer.replyAddressing.deviceId = target.id;
    answer.replyAddressing.serial = target.serial;

    // The Answer still records the request, but it carries no reply frame.
    if (!answersCommand(target, request.command))
        return answer;
    HandlerContext context { target, request, m_options, channelBaud };
    const auto it = m_handlers.find(request.command);
    const std::optional<QByteArray> payload = it != m_handlers.end() ? it->second(context) : storeOrRecall(context);
    // An empty payload still builds a frame (a bare acknowledge); only nullopt leaves reply unset.
    if (payload)
        answer.reply = q3l::buildReply(answer.replyAddressing, request.command, *payload);
    return answer;
}

std::optional<Answer> ReaderBus::handle(const q3l::ParseResult &parsed, int channelBaud)
{
    // Incomplete and rejected parses give no answer and do not touch any request counter.
    if (parsed.status != q3l::ParseStatus::Ok)
        return std::nullopt;
    return handle(parsed.request, channelBaud);
}

} // namespace q3l::sim
