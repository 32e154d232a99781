/*
 * Keeps the built-in key table and looks rows up by enum value; each row pairs a settings key with
 * a hex fallback text and its byte count, which the header's inline helpers turn into QStrings.
 */
#include "cardkeys.h"

#include <array>

namespace q3l {

namespace {
// clang-format off
constexpr std::array<BuiltInKeyRow, 6> kBuiltInKeys = {{
    { BuiltInKey::M1Key,     "CardKeys/M1Key",     "3C7A91E4B25D",                     6 },
    { BuiltInKey::M1RWKey,   "CardKeys/M1RWKey",   "3C7A91E4B25D",                     6 },
    { BuiltInKey::CpuKey,    "CardKeys/CpuKey",    "8E41C2D7A95F3B60E1274D9AC58B06F3", 16 },
    { BuiltInKey::SIDKey,    "CardKeys/SIDKey",    "5D2AE8C4917B3F06",                 8 },
    { BuiltInKey::SID2Key,   "CardKeys/SID2Key",   "62B9F03E4A7D1C85",                 8 },
    { BuiltInKey::NFCSidKey, "CardKeys/NFCSidKey", "5D2AE8C4917B3F06",                 8 },
}};
// clang-format on
} // namespace

const BuiltInKeyRow &builtInKey(BuiltInKey key)
{
    for (const BuiltInKeyRow &row : kBuiltInKeys) {
        if (row.key == key)
            return row;
    }
    // An enum value with no row gets the first row, so callers always receive a reference into the
    // static table.
    return kBuiltInKeys.front();
}

} // namespace q3l
