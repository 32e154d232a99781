#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <unordered_map>

#include <QByteArray>

#include "transaction.h"

namespace q3l::sim {

struct HandlerContext;
struct Reader;
struct BusOptions;

// A handler returns the reply payload, or nullopt when the reader stays silent.
using CommandHandler = std::function<std::optional<QByteArray>(HandlerContext &)>;
// The payload bytes of a request that hold a key (masked when traffic is logged).
using KeyBytesRule = std::function<q3l::KeySpans(const QByteArray &payload)>;

// The handlers by command code, and the key bytes of the commands that carry keys.
struct HandlerTable : std::unordered_map<std::uint16_t, CommandHandler> {
    std::unordered_map<std::uint16_t, KeyBytesRule> keyBytes;
};

} // namespace q3l::sim
