// The simulated readers: any request to a bus of readers gets no reply or one well-formed
// reply frame (the tool's collector finds it whole, with the request's command, the
// addressed reader's address and a CRC exactly when asked), and what the readers keep stays
// bounded.

#include <fuzzer/FuzzedDataProvider.h>

#include "frame.h"
#include "fuzzcheck.h"
#include "readerlogic.h"

using namespace q3l;
using namespace q3l::sim;

namespace {

// Commands the readers know, and a few they do not; the fuzzer picks among them or any code.
constexpr std::uint16_t kCommands[] = { 0x0001, 0x0002, 0x0003, 0x0004, 0x0005, 0x000F, 0x0011, 0x001F, 0x003B, 0x003C, 0x003D, 0x003E,
    0x003F, 0x0101, 0x0110, 0x0201, 0x0202, 0x0203, 0x0204, 0x0211, 0x0291, 0x0292, 0x0293, 0x0301, 0x0401, 0x0403, 0x0404, 0x0407, 0x0408,
    0x0411, 0x0412, 0x0501, 0x0502, 0x0503, 0x0513, 0x0591, 0x0592, 0x1001, 0x1002, 0x11F1, 0x11F2, 0x7777 };

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzedDataProvider in(data, size);
    ReaderIdentity first;
    BusOptions options;
    options.identity = static_cast<IdentityMode>(in.ConsumeIntegralInRange<int>(0, 2));
    ReaderBus bus(first, 3, options);
    for (int n = 0; n < 32 && in.remaining_bytes() > 0; ++n) {
        Addressing a;
        a.mode = static_cast<AddressMode>(in.ConsumeIntegralInRange<int>(0, 2));
        a.crc = in.ConsumeBool();
        a.deviceId = static_cast<std::uint16_t>(first.id + in.ConsumeIntegralInRange<int>(0, 3));
        a.serial = first.serial + in.ConsumeIntegralInRange<std::uint32_t>(0, 3);
        const std::uint16_t command = in.ConsumeBool() ? in.PickValueInArray(kCommands) : in.ConsumeIntegral<std::uint16_t>();
        const std::string bytes = in.ConsumeRandomLengthString(static_cast<std::size_t>(maxPayloadLength(a)));
        const QByteArray payload = QByteArray::fromStdString(bytes);

        const auto answer = bus.handle(parseRequest(buildRequest(a, command, payload)));
        if (!answer) {
            FUZZ_CHECK(a.mode != AddressMode::None);
            continue;
        }
        FUZZ_CHECK(answer->command == command);
        if (!answer->reply)
            continue;
        const QByteArray &reply = *answer->reply;
        FUZZ_CHECK(reply.size() < kReplyBufferSize);
        ReplyCollector collector;
        collector.reset();
        for (qsizetype i = 0; i < reply.size(); ++i)
            FUZZ_CHECK(collector.feed(static_cast<std::uint8_t>(reply[i])) == (i == reply.size() - 1));
        const std::uint8_t *r = collector.data();
        FUZZ_CHECK(((r[5] << 8) | r[6]) == command);
        FUZZ_CHECK(replyHasCrc(r, collector.count()) == a.crc);
        if (a.crc)
            FUZZ_CHECK(replyCrcMatches(r, collector.count()));
        // The reply names the reader as the request did (before a handler may change it).
        if (a.mode == AddressMode::ById)
            FUZZ_CHECK(((r[7] << 8) | r[8]) == a.deviceId);
        if (a.mode == AddressMode::BySerial)
            FUZZ_CHECK(((std::uint32_t(r[7]) << 24) | (r[8] << 16) | (r[9] << 8) | r[10]) == a.serial);
    }
    for (int i = 0; i < bus.size(); ++i) {
        FUZZ_CHECK(bus.reader(i).stored.size() <= static_cast<std::size_t>(kStoredSettingCount));
        for (const auto &[command, kept] : bus.reader(i).stored)
            FUZZ_CHECK(kept.size() <= kStoredSettingLength);
    }
    return 0;
}
