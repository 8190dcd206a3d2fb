// The memory this process holds (resident set), to see whether a plug-in's
// instances leave some behind.
#pragma once

#include <cstdint>

namespace fx::fxhost {

// Bytes resident now; 0 where it cannot be read.
std::uint64_t ResidentBytes();

} // namespace fx::fxhost
