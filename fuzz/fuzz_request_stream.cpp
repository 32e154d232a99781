// The simulator's request stream: cutting a byte stream at any points yields the same frames
// as taking it whole, every frame it accepts is exactly what the encoder builds for its
// fields, and bytes that are not yet a frame never pile up.

#include <fuzzer/FuzzedDataProvider.h>

#include <vector>

#include "frame.h"
#include "fuzzcheck.h"
#include "requeststream.h"

using namespace q3l;
using namespace q3l::sim;

namespace {

struct Seen {
    ParseStatus status;
    QByteArray frame;
    friend bool operator==(const Seen &, const Seen &) = default;
};

std::vector<Seen> drain(RequestStream &stream)
{
    std::vector<Seen> seen;
    QByteArray frame;
    while (const auto parsed = stream.next(&frame)) {
        seen.push_back(Seen { parsed->status, frame });
        if (parsed->status == ParseStatus::Ok) {
            const ParsedRequest &r = parsed->request;
            FUZZ_CHECK(buildRequest(r.addressing, r.command, r.payload) == frame);
        } else {
            FUZZ_CHECK(parsed->status == ParseStatus::BadCrc);
        }
        FUZZ_CHECK(frame.size() <= kMaxRequestFrame);
    }
    // What is left can only be the start of one frame.
    FUZZ_CHECK(stream.pendingBytes() < kMaxRequestFrame);
    return seen;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzedDataProvider in(data, size);
    const int cuts = in.ConsumeIntegralInRange<int>(0, 16);
    std::vector<std::size_t> at;
    for (int i = 0; i < cuts; ++i)
        at.push_back(in.ConsumeIntegral<std::uint16_t>());
    const std::string rest = in.ConsumeRemainingBytesAsString();
    const QByteArray line = QByteArray::fromStdString(rest);

    RequestStream whole;
    whole.append(line);
    const std::vector<Seen> expected = drain(whole);

    RequestStream pieces;
    std::vector<Seen> got;
    qsizetype from = 0;
    for (std::size_t cut : at) {
        const qsizetype to = std::min<qsizetype>(line.size(), from + static_cast<qsizetype>(cut % 97));
        pieces.append(line.mid(from, to - from));
        const std::vector<Seen> some = drain(pieces);
        got.insert(got.end(), some.begin(), some.end());
        from = to;
    }
    pieces.append(line.mid(from));
    const std::vector<Seen> last = drain(pieces);
    got.insert(got.end(), last.begin(), last.end());

    FUZZ_CHECK(got == expected);
    FUZZ_CHECK(pieces.pendingBytes() == whole.pendingBytes());
    return 0;
}
