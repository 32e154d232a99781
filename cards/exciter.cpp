/*
 * Packs the exciter settings and area ID into 8-byte command payloads and reads them back from
 * 15-byte replies whose payload starts at byte 7. presetSettings merges a fixed preset with the
 * power the caller supplies.
 */
#include "exciter.h"

#include "bytes.h"

namespace q3l {

QByteArray encodeExciter(const ExciterSettings &settings)
{
    QByteArray out;
    appendU16(out, settings.mode);
    appendU16(out, settings.delay);
    appendU16(out, settings.loop);
    out.append(static_cast<char>(settings.power));
    // A trailing zero pads the payload to 2 + 2 + 2 + 1 + 1 = 8 bytes.
    out.append('\0');
    return out;
}

std::optional<ExciterSettings> decodeExciter(const std::uint8_t *reply, int count)
{
    if (count != kExciterReplyCount)
        return std::nullopt;
    return ExciterSettings { readU16(reply, 7), readU16(reply, 9), readU16(reply, 11), reply[13] };
}

ExciterSettings presetSettings(const ExciterPreset &preset, quint8 power)
{
    // Only the power comes from the caller; mode, delay and loop come from the preset.
    return ExciterSettings { preset.mode, preset.delay, preset.loop, power };
}

QByteArray exciterAreaPayload(quint16 areaId)
{
    QByteArray out;
    appendU16(out, areaId);
    // Six zeros bring the area payload to 8 bytes.
    out.append(6, '\0');
    return out;
}

std::optional<quint16> decodeExciterArea(const std::uint8_t *reply, int count)
{
    if (count != kExciterReplyCount)
        return std::nullopt;
    return readU16(reply, 7);
}

} // namespace q3l
