/*
 * Maps a 16-bit command code to a short English name for display, from a fixed table of 41 codes;
 * codes not in the table have no name.
 */
#include "commandnames.h"

#include <array>
#include <utility>

namespace q3l {

namespace {

// clang-format off
constexpr std::array<std::pair<std::uint16_t, const char *>, 41> kNames = {{
    {0x0001, "identity"},
    {0x0002, "device ID"},
    {0x0003, "device name"},
    {0x0004, "line speed"},
    {0x0005, "second serial port"},
    {0x000F, "reboot / factory default"},
    {0x0011, "communication key"},
    {0x001F, "memory chip ID"},
    {0x003B, "ISP page write"},
    {0x003C, "ISP verify start"},
    {0x003D, "upgrade mode"},
    {0x003E, "firmware page write"},
    {0x003F, "page read-back"},
    {0x0101, "card and keypad read"},
    {0x0110, "auto-send mode"},
    {0x0201, "reader action"},
    {0x0202, "output interface"},
    {0x0203, "card-type settings"},
    {0x0204, "LED/buzzer mode"},
    {0x0211, "Wiegand channel-2 ID"},
    {0x0291, "exciter settings"},
    {0x0292, "exciter synchronisation"},
    {0x0293, "exciter area ID"},
    {0x0301, "keypad settings"},
    {0x0401, "Mifare ID sector"},
    {0x0403, "card block read"},
    {0x0404, "card block write"},
    {0x0407, "CPU-card key"},
    {0x0408, "SID#2 key and date"},
    {0x0411, "NFC phone mode"},
    {0x0412, "NDEF data read"},
    {0x0501, "clock"},
    {0x0502, "display settings"},
    {0x0503, "titles and messages"},
    {0x0513, "short message"},
    {0x0591, "font page write"},
    {0x0592, "status texts"},
    {0x1001, "output state"},
    {0x1002, "I/O configuration"},
    {0x11F1, "elevator call test"},
    {0x11F2, "elevator call mode"},
}};
// clang-format on

} // namespace

// Walks the table in order and returns the first name whose code matches; an unknown code yields
// an empty string, which callers can test with isEmpty. Every name in the table is plain ASCII
// text, so fromLatin1 converts it without loss.
QString commandName(std::uint16_t command)
{
    for (const auto &[code, name] : kNames) {
        if (code == command)
            return QString::fromLatin1(name);
    }
    return QString();
}

} // namespace q3l
