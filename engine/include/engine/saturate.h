#pragma once
// Counts and balances held in 32 bits: a sum past a limit stops at the limit, with a warning,
// instead of wrapping round (a large balance never turns negative).
#include <cstdint>
#include <string_view>

namespace eng {

// value + delta, held within the 32-bit range; logs "<what> held at <limit>: <value> + <delta>
// is out of range" when it had to stop.
int32_t SaturatingAdd(int32_t value, int64_t delta, std::string_view what);

}  // namespace eng
