/*
 * Encodes and decodes the I/O configuration and I/O state of the reader, builds the request that
 * sets outputs, computes one step of the running light and parses the poll delay.
 */
#include "dido.h"

#include <array>

#include "bytes.h"

namespace q3l {

QByteArray encodeIoConfig(const IoConfig &config)
{
    QByteArray out;
    out.append(static_cast<char>(config.inputMode));
    // Output mode keeps two bits; for example output mode 1 with the DI2 link on gives 0x41.
    const int options = (config.outputMode & 0x03) | (config.input2LinksOutputs ? 0x40 : 0) | (config.input1AllOutputs ? 0x80 : 0);
    out.append(static_cast<char>(options));
    appendU16(out, config.inputNormallyClosed);
    appendU16(out, config.outputNormallyClosed);
    appendU16(out, config.inputLinks);
    return out;
}

std::optional<IoConfig> decodeIoConfig(const std::uint8_t *reply, int count)
{
    if (count != kIoReplyCount)
        return std::nullopt;
    IoConfig config;
    config.inputMode = reply[7];
    // Only bits 0-1, 6 and 7 of the options byte are kept.
    config.outputMode = reply[8] & 0x03;
    config.input2LinksOutputs = (reply[8] & 0x40) != 0;
    config.input1AllOutputs = (reply[8] & 0x80) != 0;
    config.inputNormallyClosed = readU16(reply, 9);
    config.outputNormallyClosed = readU16(reply, 11);
    config.inputLinks = readU16(reply, 13);
    return config;
}

QByteArray encodeOutputSet(quint16 outputs)
{
    QByteArray out;
    appendU16(out, 0);
    appendU16(out, outputs);
    appendU16(out, 0);
    appendU16(out, 0);
    return out;
}

std::optional<IoState> decodeIoState(const std::uint8_t *reply, int count)
{
    if (count != kIoReplyCount)
        return std::nullopt;
    // Inputs come from bytes 7-8 and outputs from bytes 9-10; bytes 11-14 are not read.
    return IoState { readU16(reply, 7), readU16(reply, 9) };
}

quint16 demoStep(quint16 outputs, bool invert, int ioCount)
{
    // Channel numbers 1-16 in the order they are examined.
    static constexpr std::array<int, kIoChannels> kOrder { 16, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15 };
    // Channel k maps to bit k-1: bit(5) is 0x0010.
    const auto bit = [](int channel) { return static_cast<quint16>(1u << (channel - 1)); };
    const auto successor = [ioCount](int channel) {
        // With four outputs, DO4 wraps to DO1, so the light cycles through DO1-DO4 only.
        if (channel == 16 || (channel == 4 && ioCount == 4))
            return 1;
        return channel + 1;
    };
    for (int channel : kOrder) {
        const bool lit = (outputs & bit(channel)) != 0;
        if (lit == invert)
            continue;
        // Without invert: the first lit output moves on; with invert: the first dark one.
        if (invert)
            return static_cast<quint16>((outputs | bit(channel)) & ~bit(successor(channel)));
        // Outputs 0x0001 without invert: DO16 is dark and skipped, DO1 is lit and moves on to
        // 0x0002; with ioCount 4, 0x0008 moves on to 0x0001.
        return static_cast<quint16>((outputs & ~bit(channel)) | bit(successor(channel)));
    }
    // Reached when no output is lit, or, with invert, when all are lit.
    return outputs;
}

int pollDelayMs(const QString &text, int fallback)
{
    bool ok = false;
    // Decimal after trimming; "-5", "70000" and "abc" all yield the fallback.
    const int value = text.trimmed().toInt(&ok, 10);
    return ok && value >= 0 && value <= 65535 ? value : fallback;
}

} // namespace q3l
