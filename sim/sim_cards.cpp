#include "sim_cards.h"

#include <QCommandLineParser>

#include "bytes.h"
#include "readerlogic.h"

namespace q3l::sim {

namespace {

constexpr int kKeyBytes = 6;
constexpr int kBlockBytes = 16;
constexpr int kSettingBytes = 8;

// Who may do something: key A, key B, either or neither.
enum Who : std::uint8_t { Never = 0, KeyA = 1, KeyB = 2, EitherKey = 3 };

// Data blocks, by access condition C1 C2 C3 (C1 the high bit).
constexpr Who kDataRead[8] = { EitherKey, EitherKey, EitherKey, KeyB, EitherKey, KeyB, EitherKey, Never };
constexpr Who kDataWrite[8] = { EitherKey, Never, Never, KeyB, KeyB, Never, KeyB, Never };

// Sector trailers, by access condition.
struct TrailerRights {
    Who keyAWrite;
    Who accessRead;
    Who accessWrite;
    Who keyBRead;
    Who keyBWrite;
};
constexpr TrailerRights kTrailer[8] = {
    { KeyA, KeyA, Never, KeyA, KeyA }, // 000
    { KeyA, KeyA, KeyA, KeyA, KeyA }, // 001 (transport)
    { Never, KeyA, Never, KeyA, Never }, // 010
    { KeyB, EitherKey, KeyB, Never, KeyB }, // 011
    { KeyB, EitherKey, Never, Never, KeyB }, // 100
    { Never, EitherKey, KeyB, Never, Never }, // 101
    { Never, EitherKey, Never, Never, Never }, // 110
    { Never, EitherKey, Never, Never, Never }, // 111
};

const QByteArray kTransportAccess = QByteArray::fromHex("FF078069");

bool accessBitsValid(const QByteArray &trailer)
{
    const auto b6 = static_cast<std::uint8_t>(trailer[6]);
    const auto b7 = static_cast<std::uint8_t>(trailer[7]);
    const auto b8 = static_cast<std::uint8_t>(trailer[8]);
    return (b6 & 0x0F) == (~(b7 >> 4) & 0x0F) && (b6 >> 4) == (~b8 & 0x0F) && (b7 & 0x0F) == (~(b8 >> 4) & 0x0F);
}

// Access condition of a block: blocks of a 16-block sector go in groups of five.
int condition(const QByteArray &trailer, int sector, int block)
{
    const int last = MifareCard::blockCount(sector) - 1;
    const int group = block == last ? 3 : (last == 3 ? block : block / 5);
    const auto b7 = static_cast<std::uint8_t>(trailer[7]);
    const auto b8 = static_cast<std::uint8_t>(trailer[8]);
    const int c1 = (b7 >> (4 + group)) & 1;
    const int c2 = (b8 >> group) & 1;
    const int c3 = (b8 >> (4 + group)) & 1;
    return (c1 << 2) | (c2 << 1) | c3;
}

Who who(std::uint8_t keyType)
{
    return keyType == kMifareKeyA ? KeyA : KeyB;
}

bool allows(Who rights, std::uint8_t keyType)
{
    return (rights & who(keyType)) != 0;
}

QByteArray trailerOf(const MifareCard &card, int sector)
{
    return card.blocks[static_cast<std::size_t>(MifareCard::firstBlock(sector) + MifareCard::blockCount(sector) - 1)];
}

QByteArray sectorTrailer(const QByteArray &keyA, const QByteArray &access, const QByteArray &keyB)
{
    return keyA + access + keyB;
}

// The UID as a block reply carries it: 8 bytes, least significant first.
QByteArray replyUid(const MifareCard &card)
{
    QByteArray uid = card.uid.left(8);
    uid.append(8 - uid.size(), '\0');
    return uid;
}

bool fieldHoldsM1(const HandlerContext &context)
{
    return context.options.fieldCard == QLatin1String("m1");
}

// Command 0x0401: 8 setting bytes and the key; the reply never carries the key.
std::optional<QByteArray> idSector(HandlerContext &context)
{
    const QByteArray &payload = context.request.payload;
    CardsState &state = context.reader.cards;
    if (payload.size() == 16) {
        state.idSector = payload.left(kSettingBytes);
        state.idSectorKey = payload.mid(8, kKeyBytes);
    } else if (!payload.isEmpty()) {
        return QByteArray();
    }
    return state.idSector;
}

// Commands 0x0403 and 0x0404: 16 header bytes (key type, sector, block), then the key
// (6 bytes and 2 zeros) unless the reader's own key is to be used, then for a write the data.
std::optional<QByteArray> blockAccess(HandlerContext &context, bool write)
{
    const QByteArray &payload = context.request.payload;
    const int base = write ? 32 : 16;
    if (!fieldHoldsM1(context) || (payload.size() != base && payload.size() != base + 8))
        return QByteArray(); // nothing in the field the reader can read: a bare acknowledge
    CardsState &state = context.reader.cards;
    const bool typedKey = payload.size() == base + 8;
    const auto keyType = static_cast<std::uint8_t>(payload[0]);
    const int sector = static_cast<std::uint8_t>(payload[1]);
    const int block = static_cast<std::uint8_t>(payload[2]);
    const QByteArray key = typedKey ? payload.mid(16, kKeyBytes) : state.idSectorKey;

    QByteArray reply = payload.left(8) + replyUid(state.m1);
    const std::optional<QByteArray> data
        = write ? state.m1.write(keyType, key, sector, block, payload.right(kBlockBytes)) : state.m1.read(keyType, key, sector, block);
    if (data)
        reply += *data;
    return reply;
}

std::optional<QByteArray> blockRead(HandlerContext &context)
{
    return blockAccess(context, false);
}

std::optional<QByteArray> blockWrite(HandlerContext &context)
{
    return blockAccess(context, true);
}

// Command 0x0407: application ID, file ID, key number, 0 0 0, application key, SID key.
// The reply holds the first five bytes and three zeros.
std::optional<QByteArray> cpuKey(HandlerContext &context)
{
    const QByteArray &payload = context.request.payload;
    CardsState &state = context.reader.cards;
    if (payload.size() == 32) {
        const auto *p = reinterpret_cast<const std::uint8_t *>(payload.constData());
        state.cpuAppId = readU16(p, 0);
        state.cpuFileId = readU16(p, 2);
        state.cpuKeyNumber = p[4];
        state.cpuAppKey = payload.mid(8, 16);
        state.cpuSidKey = payload.mid(24, 8);
    } else if (!payload.isEmpty()) {
        return QByteArray();
    }
    QByteArray reply;
    appendU16(reply, state.cpuAppId);
    appendU16(reply, state.cpuFileId);
    reply.append(static_cast<char>(state.cpuKeyNumber));
    reply.append(3, '\0');
    return reply;
}

// Command 0x0408: date and time (6 bytes), mode, 0, the second SID key. The reply holds the
// date, the mode and 0.
std::optional<QByteArray> sid2Key(HandlerContext &context)
{
    const QByteArray &payload = context.request.payload;
    CardsState &state = context.reader.cards;
    if (payload.size() == 16) {
        state.sid2Date = payload.left(6);
        state.sid2Mode = static_cast<std::uint8_t>(payload[6]);
        state.sid2Key = payload.mid(8, 8);
    } else if (!payload.isEmpty()) {
        return QByteArray();
    }
    return state.sid2Date + QByteArray(1, static_cast<char>(state.sid2Mode)) + QByteArray(1, '\0');
}

q3l::KeySpans keysAt(const QByteArray &payload, int size, q3l::KeySpans spans)
{
    return payload.size() == size ? spans : q3l::KeySpans();
}

} // namespace

bool MifareCard::authenticate(std::uint8_t keyType, const QByteArray &key, int sector, int block) const
{
    if ((keyType != kMifareKeyA && keyType != kMifareKeyB) || sector < 0 || sector >= kSectors || block < 0 || block >= blockCount(sector))
        return false;
    if (locked[static_cast<std::size_t>(sector)])
        return false;
    const QByteArray trailer = trailerOf(*this, sector);
    if (key != (keyType == kMifareKeyA ? trailer.left(kKeyBytes) : trailer.mid(10, kKeyBytes)))
        return false;
    // Where key B can be read it is data, and opens nothing.
    if (keyType == kMifareKeyB && kTrailer[condition(trailer, sector, blockCount(sector) - 1)].keyBRead != Never)
        return false;
    return true;
}

std::optional<QByteArray> MifareCard::read(std::uint8_t keyType, const QByteArray &key, int sector, int block) const
{
    if (!authenticate(keyType, key, sector, block))
        return std::nullopt;
    const QByteArray trailer = trailerOf(*this, sector);
    const int index = firstBlock(sector) + block;
    if (block != blockCount(sector) - 1) {
        if (!allows(kDataRead[condition(trailer, sector, block)], keyType))
            return std::nullopt;
        return blocks[static_cast<std::size_t>(index)];
    }
    // Key A never reads back; access bits and key B only where the conditions say so.
    const TrailerRights rights = kTrailer[condition(trailer, sector, block)];
    QByteArray out(kBlockBytes, '\0');
    if (allows(rights.accessRead, keyType))
        out.replace(6, 4, trailer.mid(6, 4));
    if (allows(rights.keyBRead, keyType))
        out.replace(10, kKeyBytes, trailer.mid(10, kKeyBytes));
    return out;
}

std::optional<QByteArray> MifareCard::write(std::uint8_t keyType, const QByteArray &key, int sector, int block, const QByteArray &data)
{
    if (!authenticate(keyType, key, sector, block) || data.size() != kBlockBytes)
        return std::nullopt;
    const auto index = static_cast<std::size_t>(firstBlock(sector) + block);
    const QByteArray trailer = trailerOf(*this, sector);
    if (block != blockCount(sector) - 1) {
        // Block 0 holds the UID and the maker's data: it is never written.
        if (index == 0 || !allows(kDataWrite[condition(trailer, sector, block)], keyType))
            return std::nullopt;
        blocks[index] = data;
        return blocks[index];
    }
    // A trailer takes the parts its conditions let this key write.
    const TrailerRights rights = kTrailer[condition(trailer, sector, block)];
    QByteArray next = trailer;
    bool any = false;
    if (allows(rights.keyAWrite, keyType)) {
        next.replace(0, kKeyBytes, data.left(kKeyBytes));
        any = true;
    }
    if (allows(rights.accessWrite, keyType)) {
        next.replace(6, 4, data.mid(6, 4));
        any = true;
    }
    if (allows(rights.keyBWrite, keyType)) {
        next.replace(10, kKeyBytes, data.mid(10, kKeyBytes));
        any = true;
    }
    if (!any)
        return std::nullopt;
    blocks[index] = next;
    if (!accessBitsValid(next))
        locked[static_cast<std::size_t>(sector)] = true;
    // The answer shows the access bits only, never the keys just written.
    QByteArray shown(kBlockBytes, '\0');
    shown.replace(6, 4, next.mid(6, 4));
    return shown;
}

MifareCard defaultMifareCard()
{
    MifareCard card;
    card.uid = QByteArray::fromHex("04A1B2C3");
    const QByteArray transportKey(kKeyBytes, '\xFF');
    for (int sector = 0; sector < MifareCard::kSectors; ++sector) {
        const int first = MifareCard::firstBlock(sector);
        const int count = MifareCard::blockCount(sector);
        for (int b = 0; b < count - 1; ++b)
            card.blocks[static_cast<std::size_t>(first + b)] = QByteArray(kBlockBytes, '\0');
        card.blocks[static_cast<std::size_t>(first + count - 1)] = sectorTrailer(transportKey, kTransportAccess, transportKey);
    }
    // Block 0: UID, its check byte, SAK, ATQA and the maker's bytes.
    card.blocks[0] = QByteArray::fromHex("04A1B2C3D4180200") + QByteArray::fromHex("6263646566676869");
    const QByteArray sectorKey = QByteArray::fromHex("3C7A91E4B25D");
    card.blocks[7] = sectorTrailer(sectorKey, kTransportAccess, sectorKey);
    card.blocks[4] = QByteArray::fromHex("51334C20534543544F52203120000000");
    // Sector 2: data blocks read with either key, written with key B only (condition 100);
    // trailer condition 011.
    card.blocks[11] = sectorTrailer(transportKey, QByteArray::fromHex("78778869"), transportKey);
    return card;
}

void addCardsHandlers(HandlerTable &table)
{
    table[kCmdIdSector] = idSector;
    table[kCmdBlockRead] = blockRead;
    table[kCmdBlockWrite] = blockWrite;
    table[kCmdCpuKey] = cpuKey;
    table[kCmdSid2Key] = sid2Key;

    table.keyBytes[kCmdIdSector] = [](const QByteArray &p) { return keysAt(p, 16, { { 8, kKeyBytes } }); };
    table.keyBytes[kCmdBlockRead] = [](const QByteArray &p) { return keysAt(p, 24, { { 16, kKeyBytes } }); };
    table.keyBytes[kCmdBlockWrite] = [](const QByteArray &p) {
        q3l::KeySpans spans = keysAt(p, 40, { { 16, kKeyBytes } });
        // The data of a sector trailer are its keys and access bits.
        const bool keyed
            = p.size() >= 32 && (static_cast<std::uint8_t>(p[0]) == kMifareKeyA || static_cast<std::uint8_t>(p[0]) == kMifareKeyB);
        if (keyed && static_cast<std::uint8_t>(p[1]) < 32 && p[2] == 3) {
            const int data = static_cast<int>(p.size()) - kBlockBytes;
            spans.append({ data, kKeyBytes });
            spans.append({ data + 10, kKeyBytes });
        }
        return spans;
    };
    table.keyBytes[kCmdCpuKey] = [](const QByteArray &p) { return keysAt(p, 32, { { 8, 16 }, { 24, 8 } }); };
    table.keyBytes[kCmdSid2Key] = [](const QByteArray &p) { return keysAt(p, 16, { { 8, 8 } }); };
}

void startCards(Reader &reader, const BusOptions &)
{
    CardsState &state = reader.cards;
    // Enabled off, key A, sector 0, block 0, first byte 0, 4 bytes, not reversed, LED.
    state.idSector = QByteArray::fromHex("0060000000040001");
    state.idSectorKey = QByteArray(kKeyBytes, '\xFF');
    state.m1 = defaultMifareCard();
    state.cpuAppKey = QByteArray::fromHex("8E41C2D7A95F3B60E1274D9AC58B06F3");
    state.cpuSidKey = QByteArray::fromHex("5D2AE8C4917B3F06");
    state.sid2Date = QByteArray::fromHex("07E607010800");
    state.sid2Key = QByteArray::fromHex("62B9F03E4A7D1C85");
}

void addCardsOptions(QCommandLineParser &) { }

bool applyCardsOptions(const QCommandLineParser &, BusOptions &, QString *)
{
    return true;
}

} // namespace q3l::sim
