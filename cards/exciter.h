#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include <QByteArray>

namespace q3l {

inline constexpr std::uint16_t kCmdExciter = 0x0291;
inline constexpr std::uint16_t kCmdExciterSync = 0x0292;
inline constexpr std::uint16_t kCmdExciterArea = 0x0293;
inline constexpr int kExciterReplyCount = 15;

// The reader's exciter: its role, its start offset and cycle period (10 ms units) and its
// field power.
struct ExciterSettings {
    quint16 mode = 0; // 0 Slave, 1 Master
    quint16 delay = 0;
    quint16 loop = 30;
    quint8 power = 100;

    friend bool operator==(const ExciterSettings &, const ExciterSettings &) = default;
};

// 8 bytes: mode, delay, loop (each big-endian), power, 0.
QByteArray encodeExciter(const ExciterSettings &settings);
// Count 15: mode in reply bytes 7-8, delay 9-10, loop 11-12, power 13.
std::optional<ExciterSettings> decodeExciter(const std::uint8_t *reply, int count);

// Time slots of sites with two or four exciters sharing the air: the master starts the
// cycle, each slave 150 ms after the one before.
struct ExciterPreset {
    quint16 mode;
    quint16 delay;
    quint16 loop;
};
inline constexpr std::array<ExciterPreset, 2> kExciterPairPresets = { { { 1, 0, 30 }, { 0, 15, 30 } } };
inline constexpr std::array<ExciterPreset, 4> kExciterQuadPresets = { { { 1, 0, 60 }, { 0, 15, 60 }, { 0, 30, 60 }, { 0, 45, 60 } } };
ExciterSettings presetSettings(const ExciterPreset &preset, quint8 power);

// 8 bytes: the area ID (big-endian), zeros.
QByteArray exciterAreaPayload(quint16 areaId);
// Count 15: the area ID in reply bytes 7-8.
std::optional<quint16> decodeExciterArea(const std::uint8_t *reply, int count);

} // namespace q3l
