#pragma once

#include <cstdint>
#include <optional>

#include <QByteArray>
#include <QString>

namespace q3l {

inline constexpr std::uint16_t kCmdIoState = 0x1001;
inline constexpr std::uint16_t kCmdIoConfig = 0x1002;
inline constexpr int kIoReplyCount = 15;
inline constexpr int kIoChannels = 16;

// A 16-bit channel mask: bit k-1 is input or output k; it travels high byte first.

// The reader's stored input/output configuration (command 0x1002).
struct IoConfig {
    int inputMode = 0; // 0 Normal, 1 Hold
    int outputMode = 0; // 0 Normal, 1 Restore (two bits)
    bool input2LinksOutputs = false; // "DI2 LINK DO ON"
    bool input1AllOutputs = false; // "DI1 ALL DO ON"
    quint16 inputNormallyClosed = 0; // DI NO/NC mask
    quint16 outputNormallyClosed = 0; // DO NO/NC mask
    quint16 inputLinks = 0; // DI-to-DO link mask

    friend bool operator==(const IoConfig &, const IoConfig &) = default;
};

// 8 bytes: DI mode, options (bits 0-1 DO mode, bit 6 DI2 link, bit 7 DI1 all), then the
// three masks.
QByteArray encodeIoConfig(const IoConfig &config);
// From a normalised reply; nullopt unless the count is 15.
std::optional<IoConfig> decodeIoConfig(const std::uint8_t *reply, int count);

// State of the inputs and outputs (reply to command 0x1001).
struct IoState {
    quint16 inputs = 0;
    quint16 outputs = 0;
};

// The request that switches on exactly the outputs of the mask: 00 00, mask, 00 00 00 00.
// (The request that only reads is empty.)
QByteArray encodeOutputSet(quint16 outputs);
// From a normalised reply; nullopt unless the count is 15.
std::optional<IoState> decodeIoState(const std::uint8_t *reply, int count);

// One step of the running light over the outputs. The outputs are examined in the order
// DO16, DO1, DO2, ..., DO15; the successor of DOk is DOk+1, of DO16 DO1, and of DO4 DO1 on a
// model with 4 outputs. Without invert the first lit output goes dark and its successor
// lights; with invert the first dark output lights and its successor goes dark. Nothing
// changes when no output is lit (all are lit, inverted).
quint16 demoStep(quint16 outputs, bool invert, int ioCount);

// Delay between polls in milliseconds: a number from 0 to 65535, else the fallback. A poll
// delay never goes to a reader; a text that is not such a number only polls at the default
// rate.
int pollDelayMs(const QString &text, int fallback);

} // namespace q3l
