#pragma once

// Behaviour of simulated Q3L readers on one bus, without any I/O: a parsed request goes in,
// the reply frame (if any reader answers) comes out.

#include <cstdint>
#include <functional>
#include <optional>
#include <unordered_map>
#include <vector>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "frame.h"
#include "handlertable.h"
#include "sim_admin.h"
#include "sim_cards.h"
#include "sim_display.h"
#include "sim_elevator.h"
#include "sim_nfc.h"
#include "sim_reader.h"
#include "sim_upload.h"

namespace q3l::sim {

// How a reader answers the identity command (1).
enum class IdentityMode : std::uint8_t {
    Long, // 16 bytes: model, id, version, 00 00, serial, PID/CID
    Short, // 8 bytes: model, serial, id
    Ack, // the full request gets a bare acknowledge, the empty probe the short form
};

inline constexpr std::uint16_t kCmdIdentity = 0x0001;
inline constexpr std::uint16_t kCmdDeviceName = 0x0003;
inline constexpr std::uint16_t kCmdReaderAction = 0x0201;
inline constexpr std::uint16_t kCmdLedBuzzerMode = 0x0204;

inline constexpr int kDeviceNameLength = 12;
inline constexpr int kDeviceNameRecordLength = 16;
inline constexpr int kNameWriteCodeLength = 4;
// Size of the answer to a "Get" of a setting the reader has never been given.
inline constexpr int kDefaultSettingLength = 8;
// What a reader keeps of settings for commands without a handler of their own: the first
// kStoredSettingLength bytes of each, for at most kStoredSettingCount commands.
inline constexpr int kStoredSettingLength = 64;
inline constexpr int kStoredSettingCount = 64;

// LED/buzzer mode after power-up: red LED, LED and beep delay 30 x 10 ms.
QByteArray defaultLedBuzzerMode();

// Identity and start-up state of one reader.
struct ReaderIdentity {
    std::uint16_t model = 0x8133;
    std::uint32_t serial = 0x23550001;
    std::uint16_t id = 1;
    std::uint16_t version = 0x0102;
    std::uint32_t pidCid = 0;
    QByteArray name = QByteArrayLiteral("READER");
};

struct BusOptions {
    IdentityMode identity = IdentityMode::Long;
    // Device-name writes carry a 4-byte write code in front of the name. While this is
    // empty any code is taken; otherwise only this exact code is, and a write with another
    // code is refused with a bare acknowledge.
    QByteArray nameWriteCode;
    // The card in the reader's field: "m1", "ntag", "phone", "cpu" or "none".
    QString fieldCard = QStringLiteral("m1");
    // Scripted card reads (--card with a UID instead of a card kind), as typed.
    QStringList scriptedReads;

    AdminOptions admin;
    ReaderIoOptions io;
    DisplayOptions display;
    CardsOptions cards;
    NfcOptions nfc;
    ElevatorOptions elevator;
    UploadOptions upload;
};

// One reader's state. Everything a handler may read or change lives here.
struct Reader {
    explicit Reader(const ReaderIdentity &identity);

    std::uint16_t model;
    std::uint32_t serial;
    std::uint16_t id;
    std::uint16_t version;
    std::uint32_t pidCid;
    QByteArray name; // always kDeviceNameLength bytes, zero-padded
    QByteArray ledBuzzerMode;
    // Line speed the reader listens at: a request that arrives over a serial line at another
    // speed is garbage to it. 0: any speed (a reader whose speed the tool never set).
    int lineBaud = 0;

    AdminState admin;
    ReaderIoState io;
    DisplayState display;
    CardsState cards;
    NfcState nfc;
    ElevatorState elevator;
    UploadState upload;

    // Payloads of "Set" requests for commands without a handler of their own (bounded, see
    // storeOrRecall).
    std::unordered_map<std::uint16_t, QByteArray> stored;
    // Requests addressed to this reader (with a good frame), per command code.
    std::unordered_map<std::uint16_t, std::uint64_t> requestCount;

    std::uint64_t countOf(std::uint16_t command) const;
};

// A reader as it is after power-up: its identity, then every part's start state (also what
// a factory default goes back to).
Reader poweredUpReader(const ReaderIdentity &identity, const BusOptions &options);

// What a handler sees of one request.
struct HandlerContext {
    Reader &reader;
    const q3l::ParsedRequest &request;
    const BusOptions &options;
    // Speed of the serial line the request came over; 0 over TCP.
    int channelBaud = 0;
};

// The handlers of the commands the simulated reader knows; any other command goes to
// storeOrRecall().
HandlerTable defaultHandlers();
// A non-empty payload is stored per command (its first kStoredSettingLength bytes) and what
// is kept is echoed; an empty one returns what is stored, kDefaultSettingLength zero bytes at
// first. A reader that already keeps kStoredSettingCount commands answers a Set of another
// one with a bare acknowledge and keeps nothing of it.
std::optional<QByteArray> storeOrRecall(HandlerContext &context);

// The result of one request that a reader took.
struct Answer {
    int readerIndex = 0;
    std::uint16_t command = 0;
    // Position of this request among the reader's requests with the same command (1-based).
    std::uint64_t sequence = 0;
    // Complete reply frame; nullopt when the handler chose silence.
    std::optional<QByteArray> reply;
    // The address the reply carries (the reader's own), with the request's CRC choice.
    q3l::Addressing replyAddressing;
};

class ReaderBus
{
public:
    // readerCount readers; reader i gets id + i and serial + i.
    ReaderBus(const ReaderIdentity &first, int readerCount, BusOptions options = {});

    // Replaces or adds the handler of one command.
    void setHandler(std::uint16_t command, CommandHandler handler);

    // Index of the reader a request is meant for: by device ID, by serial number, or the
    // first reader when the request names none. nullopt when no reader has that address.
    std::optional<int> addressee(const q3l::Addressing &addressing) const;

    // Runs one request that came over a line at channelBaud (0 over TCP). nullopt when no
    // reader is addressed, or the addressed reader listens at another speed.
    std::optional<Answer> handle(const q3l::ParsedRequest &request, int channelBaud = 0);
    // Same for a parse result: frames that did not parse cleanly (bad CRC, bad mode, bad
    // length) are dropped without a reply.
    std::optional<Answer> handle(const q3l::ParseResult &parsed, int channelBaud = 0);

    // Payload bytes of a request that hold a key (for the traffic log).
    q3l::KeySpans keyBytesOf(const q3l::ParsedRequest &request) const;

    int size() const { return static_cast<int>(m_readers.size()); }
    Reader &reader(int index) { return m_readers.at(static_cast<std::size_t>(index)); }
    const Reader &reader(int index) const { return m_readers.at(static_cast<std::size_t>(index)); }
    const BusOptions &options() const { return m_options; }
    BusOptions &options() { return m_options; }

private:
    std::vector<Reader> m_readers;
    BusOptions m_options;
    HandlerTable m_handlers;
};

// Name bytes as the reader keeps them: cut or zero-padded to kDeviceNameLength.
QByteArray normalisedName(const QByteArray &name);

} // namespace q3l::sim
