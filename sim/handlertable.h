#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <unordered_map>

#include <QByteArray>

namespace q3l::sim {

struct HandlerContext;
struct Reader;
struct BusOptions;

// A handler returns the reply payload, or nullopt when the reader stays silent.
using CommandHandler = std::function<std::optional<QByteArray>(HandlerContext &)>;
using HandlerTable = std::unordered_map<std::uint16_t, CommandHandler>;

} // namespace q3l::sim
