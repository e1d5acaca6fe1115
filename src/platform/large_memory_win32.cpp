// Large blocks on Windows: the ordinary heap. Large pages there need a
// privilege that users do not hold.
#include "platform/large_memory.h"

namespace pelvaro {

void* AllocateLarge(std::size_t bytes) { return ::operator new(bytes); }

void FreeLarge(void* block, std::size_t) noexcept { ::operator delete(block); }

}  // namespace pelvaro
