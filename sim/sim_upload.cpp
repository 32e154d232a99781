/*
 * Simulates a reader's boot loader on top of the command handler table. Upgrade control enters or
 * leaves upgrade mode and may switch the line speed. While in upgrade mode, answersCommand limits
 * the reader to the boot loader's own commands. Program and font pages go into per-reader stores
 * that are made on the first write. requestedPage validates every page address first. The speed
 * recorded by switchSpeed stays in force until upgrade exit or a restart, which is wrapped around
 * whatever restart handler was registered before. replyLineRate combines that speed with the
 * --line-rate option.
 */
#include "sim_upload.h"

#include <QCommandLineParser>

#include "bytes.h"
#include "readerlogic.h"

namespace q3l::sim {

namespace {

constexpr std::uint16_t kCmdRestart = 0x000F;
constexpr std::uint16_t kCmdIspWrite = 0x003B;
constexpr std::uint16_t kCmdIspVerifyStart = 0x003C;
constexpr std::uint16_t kCmdUpgradeControl = 0x003D;
constexpr std::uint16_t kCmdFirmwareWrite = 0x003E;
constexpr std::uint16_t kCmdPageRead = 0x003F;
constexpr std::uint16_t kCmdFontMemory = 0x0591;

// The reader's own codes for entering and leaving upgrade mode.
constexpr std::uint8_t kEntryCode[2] = { 0xD2, 0x6F };
constexpr std::uint8_t kExitCode[2] = { 0xB9, 0x1F };
constexpr int kPageHeader = 8;

// Unsigned view of the payload, for the q3l::readU32 calls.
const std::uint8_t *bytesOf(const QByteArray &payload)
{
    return reinterpret_cast<const std::uint8_t *>(payload.constData());
}

// False for payloads shorter than two bytes, so an empty or one-byte payload never matches a code.
bool startsWith(const QByteArray &payload, const std::uint8_t (&code)[2])
{
    return payload.size() >= 2 && static_cast<std::uint8_t>(payload[0]) == code[0] && static_cast<std::uint8_t>(payload[1]) == code[1];
}

// The reader changes its line speed once its reply to the request has left.
void switchSpeed(Reader &reader, int baud)
{
    UploadState &state = reader.upload;
    // The pre-switch speed is saved only on the first switch. Example: the reader sits at 19200,
    // font memory switches it to 115200, then upgrade entry switches it to 921600. normalBaud
    // stays 19200, and that is what normalSpeed restores.
    if (!state.switched) {
        state.normalBaud = reader.lineBaud;
        state.switched = true;
    }
    state.switchedBaud = baud;
    reader.lineBaud = baud;
}

void normalSpeed(Reader &reader)
{
    UploadState &state = reader.upload;
    // Without a switch in force, nothing is touched, so a restart with no prior switch keeps the
    // current lineBaud.
    if (!state.switched)
        return;
    reader.lineBaud = state.normalBaud;
    state.switched = false;
    state.switchedBaud = 0;
}

void storePage(QByteArray &store, int pageSize, int pages, std::uint32_t page, const char *data)
{
    // The store is made at its full size on the first write, filled with 0xFF: 512 x 503 = 257536
    // bytes for program pages and 256 x 8192 = 2097152 for font pages. The caller must pass a page
    // below pages and data of pageSize bytes; requestedPage and the size checks ensure this.
    if (store.isEmpty())
        store = QByteArray(pageSize * pages, char(0xFF));
    store.replace(static_cast<qsizetype>(page) * pageSize, pageSize, data, pageSize);
}

QByteArray readPage(const QByteArray &store, int pageSize, int page)
{
    // With no store yet, a page reads as pageSize bytes of 0xFF; there is no range check here.
    if (store.isEmpty())
        return QByteArray(pageSize, char(0xFF));
    return store.mid(static_cast<qsizetype>(page) * pageSize, pageSize);
}

// 8 bytes of the boot loader's ready answer (not examined by the tool).
QByteArray readyAnswer()
{
    return QByteArray::fromHex("424C000100000000");
}

std::optional<QByteArray> upgradeControl(HandlerContext &context)
{
    Reader &reader = context.reader;
    const QByteArray &payload = context.request.payload;
    // An empty payload asks for the ready answer. Only 8-byte payloads that start with the entry
    // or exit code change state. Anything else gets a bare acknowledge and changes nothing.
    if (payload.isEmpty())
        return readyAnswer();
    if (payload.size() == 8 && startsWith(payload, kEntryCode)) {
        reader.upload.upgradeMode = true;
        // The new speed is the 32-bit value at payload offset 2. Zero enters upgrade mode but
        // keeps the current speed.
        const std::uint32_t baud = q3l::readU32(bytesOf(payload), 2);
        if (baud != 0)
            switchSpeed(reader, static_cast<int>(baud));
        return QByteArray();
    }
    if (payload.size() == 8 && startsWith(payload, kExitCode)) {
        reader.upload.upgradeMode = false;
        normalSpeed(reader);
        return QByteArray();
    }
    return QByteArray();
}

// A 520-byte page write: address (a whole page inside the store), 4 bytes, the page.
std::optional<QByteArray> writeProgramPage(HandlerContext &context)
{
    const auto page = requestedPage(context.request.command, context.request.payload);
    // requestedPage has already checked the address, so the size must be exactly 8 + 512 = 520
    // bytes.
    if (!page || context.request.payload.size() != kPageHeader + kProgramPageSize)
        return std::nullopt;
    storePage(context.reader.upload.program, kProgramPageSize, kProgramPages, *page, context.request.payload.constData() + kPageHeader);
    return QByteArray();
}

std::optional<QByteArray> firmwareWrite(HandlerContext &context)
{
    // Firmware writes are refused outside upgrade mode. ISP writes (0x003B) reach writeProgramPage
    // directly, without this check.
    if (!context.reader.upload.upgradeMode)
        return std::nullopt;
    return writeProgramPage(context);
}

std::optional<QByteArray> pageRead(HandlerContext &context)
{
    const QByteArray &payload = context.request.payload;
    const auto page = requestedPage(context.request.command, payload);
    if (!page || payload.size() != kPageHeader)
        return std::nullopt;
    // The reply echoes the 8-byte request and then carries the 512 bytes of the page, 520 bytes in
    // all.
    return payload + programPage(context.reader, static_cast<int>(*page));
}

std::optional<QByteArray> fontMemory(HandlerContext &context)
{
    const QByteArray &payload = context.request.payload;
    // An 8-byte payload is a speed request: the 32-bit value at offset 0 is the new speed (0 keeps
    // the speed), and the payload comes back unchanged.
    if (payload.size() == 8) {
        const std::uint32_t baud = q3l::readU32(bytesOf(payload), 0);
        if (baud != 0)
            switchSpeed(context.reader, static_cast<int>(baud));
        return payload;
    }
    const auto page = requestedPage(context.request.command, payload);
    // Otherwise it must be a page write of 8 + 256 = 264 bytes, whose address lies at offset 4.
    if (!page || payload.size() != kPageHeader + kFontPageBytes)
        return std::nullopt;
    storePage(context.reader.upload.font, kFontPageBytes, kFontPageCount, *page, payload.constData() + kPageHeader);
    // The answer is 8 bytes: a zero word, then the byte address of the page written. Example: page
    // 3 gives 3 x 256 = 768.
    QByteArray answer;
    q3l::appendU32(answer, 0);
    q3l::appendU32(answer, *page * kFontPageBytes);
    return answer;
}

} // namespace

std::optional<std::uint32_t> requestedPage(std::uint16_t command, const QByteArray &payload)
{
    std::uint32_t address = 0;
    std::uint32_t pageSize = 0;
    std::uint32_t pages = 0;
    // Program commands need at least the 8 header bytes, with the address at offset 0. Font writes
    // need exactly 264 bytes, with the address at offset 4. Any other command has no page.
    switch (command) {
    case kCmdIspWrite:
    case kCmdFirmwareWrite:
    case kCmdPageRead:
        if (payload.size() < kPageHeader)
            return std::nullopt;
        address = q3l::readU32(bytesOf(payload), 0);
        pageSize = kProgramPageSize;
        pages = kProgramPages;
        break;
    case kCmdFontMemory:
        if (payload.size() != kPageHeader + kFontPageBytes)
            return std::nullopt;
        address = q3l::readU32(bytesOf(payload), 4);
        pageSize = kFontPageBytes;
        pages = kFontPageCount;
        break;
    default:
        return std::nullopt;
    }
    // The address must fall on a page boundary inside the store. Example: 1024 gives program page
    // 2, while 1000 and 503 x 512 = 257536 give nullopt.
    if (address % pageSize != 0 || address / pageSize >= pages)
        return std::nullopt;
    return address / pageSize;
}

bool answersCommand(const Reader &reader, std::uint16_t command)
{
    // In upgrade mode only upgrade control, firmware write and page read are answered; ISP writes
    // and font memory are not.
    return !reader.upload.upgradeMode || command == kCmdUpgradeControl || command == kCmdFirmwareWrite || command == kCmdPageRead;
}

int replyLineRate(const Reader &reader, const BusOptions &options)
{
    // When --line-rate is not set, replies are not timed at all, even after a speed switch.
    // Otherwise a switched speed overrides the option's rate.
    if (options.upload.lineRate <= 0)
        return 0;
    return reader.upload.switched ? reader.upload.switchedBaud : options.upload.lineRate;
}

QByteArray programPage(const Reader &reader, int page)
{
    return readPage(reader.upload.program, kProgramPageSize, page);
}

QByteArray fontPage(const Reader &reader, int page)
{
    return readPage(reader.upload.font, kFontPageBytes, page);
}

void addUploadHandlers(HandlerTable &table)
{
    table[kCmdUpgradeControl] = upgradeControl;
    table[kCmdFirmwareWrite] = firmwareWrite;
    table[kCmdIspWrite] = writeProgramPage;
    table[kCmdIspVerifyStart] = [](HandlerContext &) -> std::optional<QByteArray> { return readyAnswer(); };
    table[kCmdPageRead] = pageRead;
    table[kCmdFontMemory] = fontMemory;

    // A restart also brings the reader back to its normal speed after a font upload; what
    // it answers is the restart handler's business (a bare acknowledge without one).
    const auto it = table.find(kCmdRestart);
    CommandHandler restart = it != table.end() ? it->second : CommandHandler();
    table[kCmdRestart] = [restart](HandlerContext &context) -> std::optional<QByteArray> {
        // The earlier handler answers first; the speed is restored afterwards, whatever that
        // answer was.
        std::optional<QByteArray> reply = restart ? restart(context) : std::optional<QByteArray>(QByteArray());
        normalSpeed(context.reader);
        return reply;
    };
}

// Nothing to set at power-up: the stores are made on the first write, and the other state has its
// defaults.
void startUpload(Reader &, const BusOptions &) { }

void addUploadOptions(QCommandLineParser &parser)
{
    parser.addOption({ QStringLiteral("line-rate"),
        QStringLiteral("Time every reply as a serial line at BAUD would: it leaves (request + reply bytes) x 10 / BAUD "
                       "after its request arrived; a speed switch of the boot loader or font memory changes the rate."),
        QStringLiteral("BAUD") });
}

bool applyUploadOptions(const QCommandLineParser &parser, BusOptions &options, QString *error)
{
    if (!parser.isSet(QStringLiteral("line-rate")))
        return true;
    bool ok = false;
    const int rate = parser.value(QStringLiteral("line-rate")).trimmed().toInt(&ok, 10);
    // Decimal values from 300 to 4000000 inclusive pass: "115200" is accepted, while "200",
    // "5000000" and "fast" are refused.
    if (!ok || rate < 300 || rate > 4000000) {
        if (error)
            *error = QStringLiteral("--line-rate \"%1\" is not a baud rate from 300 to 4000000")
                         .arg(parser.value(QStringLiteral("line-rate")));
        return false;
    }
    options.upload.lineRate = rate;
    return true;
}

} // namespace q3l::sim
