// The memory this process holds (resident set), to see whether a plug-in's
// instances leave some behind.
#pragma once

#include <cstdint>

namespace fx::fxhost {

// Bytes resident now, after the C allocator has handed back the free pages
// it keeps for later: freed memory still counted as resident is the
// allocator's cache (it grows and shrinks with how blocks happen to be laid
// out), not something an instance left behind. 0 where it cannot be read.
std::uint64_t ResidentBytes();

} // namespace fx::fxhost
