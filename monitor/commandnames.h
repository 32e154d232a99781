#pragma once

#include <cstdint>

#include <QString>

namespace q3l {

// Short English name of a command code the tool uses ("identity", "card block read"); empty
// for a code it does not use.
QString commandName(std::uint16_t command);

} // namespace q3l
