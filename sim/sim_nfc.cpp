/*
 * Simulates a reader's NFC-side commands: block reads and writes against a 924-byte NTAG216 image
 * or a fixed phone, the NFC mode, NDEF reads, the second Wiegand channel, exciter settings and
 * card-poll reports. addNfcHandlers installs the handlers. For block read, block write and poll it
 * wraps whatever handler already sits in the table, so cards this code does not simulate fall
 * through to that handler. startNfc builds each reader's NfcState from the options that
 * applyNfcOptions parsed, and the handlers then read and change that state per request. Which card
 * is in the field comes from options.fieldCard, compared as a string.
 */
#include "sim_nfc.h"

#include <algorithm>

#include <QCommandLineParser>

#include "bytes.h"
#include "readerlogic.h"

namespace q3l::sim {

namespace {

// Block replies: 8 bytes the tool does not use, the UID in 8 bytes, then the block.
constexpr int kBlockBytes = 16;
// Every reply carries the UID in a field of exactly this many bytes.
constexpr int kUidField = 8;
const QByteArray kUnused(8, '\0');
// The phone in the field shows a random UID of 4 bytes (first byte 08), fixed here.
const QByteArray kPhoneUid = QByteArray::fromHex("08A4E31C");
// Card type of a card read reported by a poll, and of a keypad entry.
constexpr std::uint16_t kPollCardType = 0x0001;
constexpr std::uint16_t kPollKeysType = 0x1000;

// Truncates or zero-pads a UID to 8 bytes: the 7-byte NTAG UID gains one zero, the 4-byte phone
// UID gains four.
QByteArray uidField(const QByteArray &uid)
{
    QByteArray out = uid.left(kUidField);
    out.append(kUidField - out.size(), '\0');
    return out;
}

// A failed block operation still answers with the 8 unused bytes and the UID field, 16 bytes with
// no block after them.
QByteArray blockFailed(const QByteArray &uid)
{
    return kUnused + uidField(uid);
}

bool isNtag(const BusOptions &options)
{
    return options.fieldCard == QLatin1String("ntag");
}

bool isPhone(const BusOptions &options)
{
    return options.fieldCard == QLatin1String("phone");
}

// The UID the reader reports for the card in the field; empty when there is none.
QByteArray fieldCardUid(const HandlerContext &context)
{
    const QString &card = context.options.fieldCard;
    if (card == QLatin1String("ntag"))
        return ntagUid();
    if (card == QLatin1String("phone"))
        return kPhoneUid;
    if (card == QLatin1String("m1"))
        return context.reader.cards.m1.uid;
    if (card == QLatin1String("cpu")) {
        // Read only with the application and keys the reader holds.
        const CpuCard &cpu = context.options.nfc.cpuCard;
        const CardsState &reader = context.reader.cards;
        // All five settings must equal the card's; any difference hides the card, and polls then
        // report nothing for it.
        const bool opens = reader.cpuAppId == cpu.appId && reader.cpuFileId == cpu.fileId && reader.cpuKeyNumber == cpu.keyNumber
            && reader.cpuAppKey == cpu.appKey && reader.cpuSidKey == cpu.sidKey;
        return opens ? cpu.uid : QByteArray();
    }
    return QByteArray();
}

// 0x0403 / 0x0404 with an NTAG in the field: key type 0 only; a read returns four pages from
// the one asked (rolling over to page 0 as the chip does), a write stores four pages of user
// memory. Anything else fails with the UID.
std::optional<QByteArray> ntagBlock(HandlerContext &context, bool write)
{
    const QByteArray &payload = context.request.payload;
    const QByteArray uid = ntagUid();
    // A request needs at least 16 bytes, and byte 0 (the key type) must be zero; byte 2 is the
    // page.
    if (payload.size() < kBlockBytes || payload.at(0) != 0)
        return blockFailed(uid);
    QByteArray &memory = context.reader.nfc.ntag;
    const int page = static_cast<std::uint8_t>(payload.at(2));
    if (write) {
        // A write covers four pages, all within user memory, so it may start from page 4 up to
        // page 222: 222 + 3 = 225 is the last user page, while 223 would reach 226.
        if (payload.size() < 2 * kBlockBytes || page >= kNtagPages || page < kNtagFirstUserPage
            || page + kBlockBytes / kNtagPageBytes - 1 > kNtagLastUserPage)
            return blockFailed(uid);
        const QByteArray data = payload.mid(kBlockBytes, kBlockBytes);
        // Stores payload bytes 16-31 at page * 4, e.g. page 10 lands at bytes 40-55; the reply
        // echoes them after the UID field.
        memory.replace(page * kNtagPageBytes, kBlockBytes, data);
        return kUnused + uidField(uid) + data;
    }
    // A read may start at any page of the chip, including the configuration pages past user
    // memory.
    if (page >= kNtagPages)
        return blockFailed(uid);
    QByteArray data;
    for (int k = 0; k < kBlockBytes / kNtagPageBytes; ++k) {
        // Wraps past the last page: a read from page 229 returns pages 229, 230, 0 and 1, with the
        // first two as zeros.
        const int p = (page + k) % kNtagPages;
        // The password and its acknowledge read as zeros.
        data += p >= kNtagPages - 2 ? QByteArray(kNtagPageBytes, '\0') : memory.mid(p * kNtagPageBytes, kNtagPageBytes);
    }
    return kUnused + uidField(uid) + data;
}

// Builds the 0x0403 or 0x0404 handler around the one previously registered. NTAG and phone are
// answered here, and an m1 card with key type 0 gets at most the 16-byte prefix. Every other case
// goes to previous, or to storeOrRecall when there was none.
CommandHandler blockHandler(CommandHandler previous, bool write)
{
    return [previous = std::move(previous), write](HandlerContext &context) -> std::optional<QByteArray> {
        const BusOptions &options = context.options;
        const QByteArray &payload = context.request.payload;
        if (isNtag(options))
            return ntagBlock(context, write);
        if (isPhone(options))
            return blockFailed(kPhoneUid);
        // No authentication (key type 0) does not open a MIFARE Classic sector.
        if (options.fieldCard == QLatin1String("m1") && !payload.isEmpty() && payload.at(0) == 0) {
            // The wrapped handler still runs and can supply the prefix. Only its first 16 bytes
            // are kept, which drops any block data; a short or absent answer becomes the failure
            // reply.
            const std::optional<QByteArray> answer = previous ? previous(context) : std::nullopt;
            if (answer && answer->size() >= kBlockBytes)
                return answer->left(kBlockBytes);
            return blockFailed(context.reader.cards.m1.uid);
        }
        return previous ? previous(context) : storeOrRecall(context);
    };
}

// 0x0411: an empty payload reads the mode, 16 bytes store it. The reply is the first 8
// bytes with the polling flag in bit 7 of byte 0; the key never leaves the reader.
std::optional<QByteArray> nfcMode(HandlerContext &context)
{
    const QByteArray &payload = context.request.payload;
    QByteArray &stored = context.reader.nfc.nfcMode;
    // Exactly 16 bytes store a new mode and an empty payload only reads. Any other length gets a
    // bare acknowledge and leaves the stored mode as it was.
    if (payload.size() == 16)
        stored = payload;
    else if (!payload.isEmpty())
        return QByteArray();
    // Only bytes 0-7 are returned, so the second half of the stored 16 bytes is never echoed.
    QByteArray reply = stored.left(8);
    // Bit 7 of byte 0 follows --nfc-polling, not the stored value: a stored 0x81 reads back as
    // 0x01 without the option, and a stored 0x01 reads back as 0x81 with it.
    reply[0] = static_cast<char>((reply.at(0) & 0x7F) | (context.options.nfc.nfcPolling ? 0x80 : 0));
    return reply;
}

// 0x0412: the NDEF file (2-byte length, then the message) of the tag or phone in the field,
// read at an offset: 8 bytes, then 16 data bytes (32 with --ndef-32), zeros past the end.
std::optional<QByteArray> ndefRead(HandlerContext &context)
{
    const QByteArray &payload = context.request.payload;
    const BusOptions &options = context.options;
    QByteArray message;
    // Only the NTAG and the phone carry an NDEF file; with any other card the request gets a bare
    // acknowledge.
    if (isNtag(options))
        message = ndefMessageInMemory(context.reader.nfc.ntag);
    else if (isPhone(options))
        message = ndefTextMessage(options.nfc.ndefText);
    else
        return QByteArray();
    // The first two payload bytes are the offset into the file.
    if (payload.size() < 2)
        return QByteArray();
    QByteArray file;
    // The file is the 2-byte message length followed by the message; with the default text the
    // message is 15 bytes and the file 17.
    appendU16(file, static_cast<std::uint16_t>(message.size()));
    file += message;
    const int offset = readU16(reinterpret_cast<const std::uint8_t *>(payload.constData()), 0);
    const int bytes = options.nfc.ndef32 ? 32 : 16;
    // Bytes past the end read as zeros. Offset 10 into a 17-byte file gives 7 file bytes and 9
    // zeros for a 16-byte read; an offset at or beyond the file's end gives all zeros.
    QByteArray data = file.mid(offset, bytes);
    data.append(bytes - data.size(), '\0');
    // The reply is 24 bytes, or 40 with --ndef-32.
    return kUnused + data;
}

// 0x0211: the second channel's serial and ID; 01 and an ID store the ID.
std::optional<QByteArray> wiegandChannel2(HandlerContext &context)
{
    const QByteArray &payload = context.request.payload;
    NfcState &state = context.reader.nfc;
    // Only an 8-byte payload with byte 0 equal to 1 changes the ID, which is taken from bytes 1-2.
    // Other 8-byte payloads just read, and other non-empty lengths get a bare acknowledge.
    if (payload.size() == 8) {
        if (payload.at(0) == 1)
            state.channel2Id = readU16(reinterpret_cast<const std::uint8_t *>(payload.constData()), 1);
    } else if (!payload.isEmpty()) {
        return QByteArray();
    }
    // Reply, 8 bytes: serial (4), a zero, ID (2), a zero.
    QByteArray reply;
    appendU32(reply, state.channel2Serial);
    reply.append('\0');
    appendU16(reply, state.channel2Id);
    reply.append('\0');
    return reply;
}

// Stores an 8-byte exciter record with byte 7 forced to zero and reads it back on an empty
// payload; any other length gets a bare acknowledge and changes nothing.
std::optional<QByteArray> exciter(HandlerContext &context)
{
    const QByteArray &payload = context.request.payload;
    QByteArray &stored = context.reader.nfc.exciter;
    if (payload.size() == 8) {
        stored = payload;
        stored[7] = 0;
    } else if (!payload.isEmpty()) {
        return QByteArray();
    }
    return stored;
}

// Accepts any payload, always answers with a bare acknowledge and changes no state.
std::optional<QByteArray> exciterSync(HandlerContext &)
{
    return QByteArray();
}

// An 8-byte payload sets the area from bytes 0-1 and ignores the rest; the reply is the area
// followed by six zeros, 8 bytes in all.
std::optional<QByteArray> exciterArea(HandlerContext &context)
{
    const QByteArray &payload = context.request.payload;
    NfcState &state = context.reader.nfc;
    if (payload.size() == 8)
        state.exciterArea = readU16(reinterpret_cast<const std::uint8_t *>(payload.constData()), 0);
    else if (!payload.isEmpty())
        return QByteArray();
    QByteArray reply;
    appendU16(reply, state.exciterArea);
    reply.append(6, '\0');
    return reply;
}

// The reader's status as a poll answers it: type, flag/channel, DI state, DO state.
QByteArray pollStatus(HandlerContext &context)
{
    // Builds 8 bytes: type and flag/channel are zero, and the DI state is always zero here,
    // followed by the DO state.
    QByteArray status(4, '\0');
    appendU16(status, 0);
    // The DO state is bytes 2-3 of the payload stored for 0x1001. It is zero when nothing was
    // stored or the stored payload is shorter than 4 bytes.
    const auto it = context.reader.stored.find(kCmdOutputState);
    const bool outputsSet = it != context.reader.stored.end() && it->second.size() >= 4;
    appendU16(status, outputsSet ? readU16(reinterpret_cast<const std::uint8_t *>(it->second.constData()), 2) : 0);
    return status;
}

// 0x0101 with --poll: every K-th poll reports the card in the field, or a keypad entry, on
// the channel given; the other polls answer as before.
CommandHandler pollHandler(CommandHandler previous)
{
    return [previous = std::move(previous)](HandlerContext &context) -> std::optional<QByteArray> {
        const NfcOptions &options = context.options.nfc;
        // The ordinary answer: the wrapped poll handler, or pollStatus when there was none.
        const auto answer = [&]() -> std::optional<QByteArray> { return previous ? previous(context) : pollStatus(context); };
        if (options.poll == PollReport::None)
            return answer();
        NfcState &state = context.reader.nfc;
        // Counts only while --poll is active, so every=3 reports on polls 3, 6, 9 and so on. A
        // poll whose turn comes with no card to report still uses up that turn.
        ++state.polls;
        if (state.polls % static_cast<std::uint64_t>(options.pollEvery) != 0)
            return answer();
        QByteArray data;
        std::uint16_t type = kPollCardType;
        if (options.poll == PollReport::Keys) {
            type = kPollKeysType;
            data = options.pollKeys;
            // Keypad text is zero-padded to 8 bytes, or to 16 bytes when it is longer than 8:
            // keys=1234 sends 1234 and four zeros.
            data.append((data.size() > 8 ? 16 : 8) - data.size(), '\0');
        } else {
            const QByteArray uid = fieldCardUid(context);
            // With no card, or a CPU card the reader's settings don't open, the poll answers
            // normally.
            if (uid.isEmpty())
                return answer();
            data = uidField(uid);
        }
        const std::optional<QByteArray> status = answer();
        // Keeps bytes 4-7 (DI and DO state) of the ordinary answer, falling back to pollStatus
        // when that answer is missing or shorter than 8 bytes. Bytes 0-3 are then overwritten with
        // the type, the channel and a zero.
        QByteArray reply = status && status->size() >= 8 ? status->left(8) : pollStatus(context);
        reply[0] = static_cast<char>(type >> 8);
        reply[1] = static_cast<char>(type & 0xFF);
        reply[2] = static_cast<char>(options.pollChannel);
        reply[3] = 0;
        // Reply: 8 status bytes, then the 8 or 16 data bytes.
        return reply + data;
    };
}

// Takes the handler registered for the command at call time, or an empty handler; a handler
// registered later for that command is not chained.
CommandHandler previousHandler(const HandlerTable &table, std::uint16_t command)
{
    const auto it = table.find(command);
    return it == table.end() ? CommandHandler() : it->second;
}

} // namespace

QByteArray ntagUid()
{
    return QByteArray::fromHex("045A3C92B16E80");
}

QByteArray ndefTextMessage(const QString &text)
{
    // Text past 247 UTF-8 bytes is cut off, which keeps the payload-length byte at most 250 and
    // the whole record at most 254 bytes.
    const QByteArray utf8 = text.toUtf8().left(kNdefTextMaxBytes);
    QByteArray record = QByteArray::fromHex("D101");
    // The payload length counts the status byte, the two language bytes and the text: 8 text bytes
    // give 11, and the record is then 15 bytes.
    record.append(static_cast<char>(3 + utf8.size()));
    record.append('T');
    record.append('\x02');
    record.append("en");
    record.append(utf8);
    return record;
}

QByteArray ntagMemory(const QString &ndefText)
{
    // 231 pages of 4 bytes, 924 bytes in all, zero except where written below.
    QByteArray memory(kNtagPages * kNtagPageBytes, '\0');
    const QByteArray uid = ntagUid();
    const auto u = [&uid](int k) { return static_cast<std::uint8_t>(uid.at(k)); };
    memory.replace(0, 3, uid.left(3));
    // Byte 3 is the XOR of 0x88 and UID bytes 0-2; byte 8 is the XOR of UID bytes 3-6.
    memory[3] = static_cast<char>(0x88 ^ u(0) ^ u(1) ^ u(2));
    memory.replace(4, 4, uid.mid(3, 4));
    memory[8] = static_cast<char>(u(3) ^ u(4) ^ u(5) ^ u(6));
    memory[9] = 0x48;
    // Capability container: NDEF, version 1.0, 888 bytes of data, read and write access.
    memory.replace(12, 4, QByteArray::fromHex("E1106D00"));
    const QByteArray message = ndefTextMessage(ndefText);
    // The message goes in a TLV (tag 03, one length byte, the value) followed by an FE terminator,
    // starting at page 4. The one-byte length holds because the message is at most 254 bytes.
    QByteArray tlv;
    tlv.append('\x03');
    tlv.append(static_cast<char>(message.size()));
    tlv.append(message);
    tlv.append('\xFE');
    memory.replace(kNtagFirstUserPage * kNtagPageBytes, static_cast<int>(tlv.size()), tlv);
    // Dynamic lock bytes and the configuration pages as the chip leaves the factory.
    memory.replace(226 * kNtagPageBytes, 4, QByteArray::fromHex("000000BD"));
    memory.replace(227 * kNtagPageBytes, 4, QByteArray::fromHex("040000FF"));
    memory.replace(228 * kNtagPageBytes, 4, QByteArray::fromHex("00050000"));
    memory.replace(229 * kNtagPageBytes, 4, QByteArray::fromHex("FFFFFFFF"));
    return memory;
}

QByteArray ndefMessageInMemory(const QByteArray &memory)
{
    // Scans user memory only, bytes 16 to 903. It stops at the terminator, at any TLV whose header
    // or value would run past page 225, or at the end of a shorter buffer.
    const int end = (kNtagLastUserPage + 1) * kNtagPageBytes;
    int k = kNtagFirstUserPage * kNtagPageBytes;
    while (k < end && k < memory.size()) {
        const auto tag = static_cast<std::uint8_t>(memory.at(k));
        if (tag == 0x00) { // NULL TLV
            ++k;
            continue;
        }
        if (tag == 0xFE || k + 1 >= end)
            break;
        int length = static_cast<std::uint8_t>(memory.at(k + 1));
        int value = k + 2;
        // A length byte of FF means a 2-byte length follows, and the value starts two bytes later.
        if (length == 0xFF) {
            if (k + 3 >= end)
                break;
            length = readU16(reinterpret_cast<const std::uint8_t *>(memory.constData()), k + 2);
            value = k + 4;
        }
        if (value + length > end)
            break;
        // Returns the first 03 TLV; other TLVs are stepped over by their length. In the default
        // memory, tag 03 sits at byte 16 with length 15 and the value at bytes 18-32.
        if (tag == 0x03)
            return memory.mid(value, length);
        k = value + length;
    }
    return QByteArray();
}

bool parsePollOption(const QString &text, NfcOptions &options, QString *error)
{
    const auto fail = [error, &text](const QString &why) {
        if (error)
            *error = QStringLiteral("--poll \"%1\": %2").arg(text, why);
        return false;
    };
    // The kind comes first, then options in any order, as in card,every=2 or keys=1234,ch=0x02; a
    // later option overrides an earlier one of the same name.
    const QStringList parts = text.split(QLatin1Char(','));
    const QString kind = parts.front().trimmed();
    if (kind.compare(QLatin1String("card"), Qt::CaseInsensitive) == 0) {
        options.poll = PollReport::Card;
    } else if (kind.startsWith(QLatin1String("keys="), Qt::CaseInsensitive)) {
        const QString keys = kind.mid(5);
        if (keys.isEmpty() || keys.size() > 16 || keys.toLatin1().contains('\0')
            || !std::all_of(keys.cbegin(), keys.cend(), [](QChar c) { return c.unicode() >= 0x20 && c.unicode() < 0x7F; }))
            return fail(QStringLiteral("keys= wants 1 to 16 printable ASCII characters"));
        options.poll = PollReport::Keys;
        options.pollKeys = keys.toLatin1();
    } else {
        return fail(QStringLiteral("the kind is \"card\" or \"keys=TEXT\""));
    }
    for (qsizetype i = 1; i < parts.size(); ++i) {
        // Only the options are lowercased; the keys= text keeps its case. Fields set before a
        // failing part remain set, but the call returns false.
        const QString option = parts[i].trimmed().toLower();
        bool ok = false;
        if (option.startsWith(QLatin1String("ch="))) {
            QString value = option.mid(3);
            const bool hex = value.startsWith(QLatin1String("0x"));
            // ch= takes decimal or 0x-prefixed hex, so ch=0x1f and ch=31 both give 31.
            const uint channel = (hex ? value.mid(2) : value).toUInt(&ok, hex ? 16 : 10);
            if (!ok || channel > 255)
                return fail(QStringLiteral("ch= wants a channel byte from 0 to 255"));
            options.pollChannel = static_cast<std::uint8_t>(channel);
        } else if (option.startsWith(QLatin1String("every="))) {
            const int every = option.mid(6).toInt(&ok, 10);
            if (!ok || every < 1)
                return fail(QStringLiteral("every= wants a positive number"));
            options.pollEvery = every;
        } else {
            return fail(QStringLiteral("unknown option \"%1\" (ch=B, every=K)").arg(option));
        }
    }
    return true;
}

bool parseCpuCardOption(const QString &text, CpuCard &card, QString *error)
{
    const auto fail = [error, &text](const QString &why) {
        if (error)
            *error = QStringLiteral("--cpu-card \"%1\": %2").arg(text, why);
        return false;
    };
    // Wants exactly 2 digits per byte. fromHex skips characters that are not hex, so the result is
    // encoded again and compared with the input to reject them.
    const auto hexBytes = [](const QString &value, int bytes) -> std::optional<QByteArray> {
        const QByteArray out = QByteArray::fromHex(value.toLatin1());
        if (value.size() != 2 * bytes || out.size() != bytes || out.toHex().compare(value.toLatin1(), Qt::CaseInsensitive) != 0)
            return std::nullopt;
        return out;
    };
    // Parts not given keep the card's current values, so keyno=2 changes only the key number; an
    // empty text changes nothing and succeeds.
    for (const QString &part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString name = part.section(QLatin1Char('='), 0, 0).trimmed().toLower();
        const QString value = part.section(QLatin1Char('='), 1).trimmed();
        if (name == QLatin1String("app") || name == QLatin1String("file")) {
            const auto id = hexBytes(value, 2);
            if (!id)
                return fail(QStringLiteral("%1= wants 4 hexadecimal digits").arg(name));
            // app=2207 gives the word read by readU16 from the bytes 22 07.
            const auto word = readU16(reinterpret_cast<const std::uint8_t *>(id->constData()), 0);
            (name == QLatin1String("app") ? card.appId : card.fileId) = word;
        } else if (name == QLatin1String("keyno")) {
            bool ok = false;
            const int number = value.toInt(&ok, 10);
            if (!ok || number < 1 || number > 8)
                return fail(QStringLiteral("keyno= wants a number from 1 to 8"));
            card.keyNumber = static_cast<std::uint8_t>(number);
        } else if (name == QLatin1String("key") || name == QLatin1String("sid")) {
            const int bytes = name == QLatin1String("key") ? 16 : 8;
            const auto key = hexBytes(value, bytes);
            if (!key)
                return fail(QStringLiteral("%1= wants %2 hexadecimal digits").arg(name).arg(2 * bytes));
            (name == QLatin1String("key") ? card.appKey : card.sidKey) = *key;
        } else {
            return fail(QStringLiteral("unknown part \"%1\" (app=, file=, keyno=, key=, sid=)").arg(name));
        }
    }
    return true;
}

// Block read, block write and poll wrap the entries already in the table, so their earlier
// handlers must be registered first; the other commands replace theirs.
void addNfcHandlers(HandlerTable &table)
{
    table[kCmdNfcBlockRead] = blockHandler(previousHandler(table, kCmdNfcBlockRead), false);
    table[kCmdNfcBlockWrite] = blockHandler(previousHandler(table, kCmdNfcBlockWrite), true);
    table[kCmdCardPoll] = pollHandler(previousHandler(table, kCmdCardPoll));
    table[kCmdNfcMode] = nfcMode;
    table[kCmdNdefRead] = ndefRead;
    table[kCmdWiegandChannel2] = wiegandChannel2;
    table[kCmdExciter] = exciter;
    table[kCmdExciterSync] = exciterSync;
    table[kCmdExciterArea] = exciterArea;
    // A 16-byte NFC mode payload gets the key span {8, 8}, the half where the header puts the SID
    // key; other lengths get none.
    table.keyBytes[kCmdNfcMode] = [](const QByteArray &payload) {
        return payload.size() == 16 ? q3l::KeySpans { q3l::KeySpan { 8, 8 } } : q3l::KeySpans();
    };
}

// Resets every NFC field, then fills the NTAG image from --ndef-text and sets the default mode and
// exciter records.
void startNfc(Reader &reader, const BusOptions &options)
{
    NfcState &state = reader.nfc;
    state = NfcState();
    state.ntag = ntagMemory(options.nfc.ndefText);
    state.nfcMode = QByteArray::fromHex("00000000010100000000000000000000");
    // Flipping the top bit gives channel 2 a serial that differs from the reader's own.
    state.channel2Serial = reader.serial ^ 0x80000000U;
    state.exciter = QByteArray::fromHex("00000000001E6400");
}

void addNfcOptions(QCommandLineParser &parser)
{
    parser.addOptions({
        { QStringLiteral("poll"),
            QStringLiteral("Polls (0x0101) report a read every K-th time: KIND[,ch=B][,every=K], KIND = card (the card in the field) "
                           "or keys=TEXT (a keypad entry); B is the channel byte (default 0), K defaults to 1."),
            QStringLiteral("POLL") },
        { QStringLiteral("ndef-text"), QStringLiteral("Text of the NDEF Text record on the NTAG and the phone (default Q3L-0001)."),
            QStringLiteral("TEXT"), QStringLiteral("Q3L-0001") },
        { QStringLiteral("ndef-32"), QStringLiteral("NDEF reads (0x0412) answer 32 data bytes instead of 16.") },
        { QStringLiteral("nfc-polling"), QStringLiteral("The NFC mode reply (0x0411) reports polling on.") },
        { QStringLiteral("cpu-card"),
            QStringLiteral("The CPU card of --card cpu: app=HEX4,file=HEX4,keyno=1-8,key=HEX32,sid=HEX16, any of them (default: "
                           "the tool's defaults). Polls report it only while the reader holds exactly these."),
            QStringLiteral("CARD") },
    });
}

// The text length is checked first, and --cpu-card is parsed before --poll; the result of parsing
// --poll is the return value.
bool applyNfcOptions(const QCommandLineParser &parser, BusOptions &options, QString *error)
{
    NfcOptions &nfc = options.nfc;
    nfc.ndefText = parser.value(QStringLiteral("ndef-text"));
    // A longer text would overflow the single-byte TLV length in the NTAG image.
    if (nfc.ndefText.toUtf8().size() > kNdefTextMaxBytes) {
        if (error)
            *error = QStringLiteral("--ndef-text is longer than %1 bytes in UTF-8").arg(kNdefTextMaxBytes);
        return false;
    }
    nfc.ndef32 = parser.isSet(QStringLiteral("ndef-32"));
    nfc.nfcPolling = parser.isSet(QStringLiteral("nfc-polling"));
    if (parser.isSet(QStringLiteral("cpu-card")) && !parseCpuCardOption(parser.value(QStringLiteral("cpu-card")), nfc.cpuCard, error))
        return false;
    if (parser.isSet(QStringLiteral("poll")))
        return parsePollOption(parser.value(QStringLiteral("poll")), nfc, error);
    return true;
}

} // namespace q3l::sim
