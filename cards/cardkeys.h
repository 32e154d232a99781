#pragma once

#include <QString>

namespace q3l {

// Keys the tool offers before the user types one. They are settings the tool reads at start
// and never writes (group "CardKeys"); the texts here are used only when the store lacks them.
enum class BuiltInKey { M1Key, M1RWKey, CpuKey, SIDKey, SID2Key, NFCSidKey };

struct BuiltInKeyRow {
    BuiltInKey key;
    const char *setting; // key of the settings store
    const char *fallback; // hex text, two digits per byte
    int bytes;
};

const BuiltInKeyRow &builtInKey(BuiltInKey key);
inline QString builtInKeySetting(BuiltInKey key)
{
    return QString::fromLatin1(builtInKey(key).setting);
}
inline QString builtInKeyFallback(BuiltInKey key)
{
    return QString::fromLatin1(builtInKey(key).fallback);
}

} // namespace q3l
