// Large blocks: every byte of a block is there to write, around the sizes
// where a block starts being mapped on its own and where it spans another
// huge page; a mapped block begins on a 2 MiB boundary.
#include "platform/large_memory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace pelvaro {
namespace {

constexpr std::size_t kMiB = std::size_t{1} << 20;

TEST(LargeMemoryTest, EveryByteOfABlockCanBeWrittenAndRead) {
    for (const std::size_t bytes : {std::size_t{1}, 4 * kMiB - 1, 4 * kMiB, 4 * kMiB + 1, 6 * kMiB + 5, 33 * kMiB}) {
        auto* block = static_cast<unsigned char*>(AllocateLarge(bytes));
        std::memset(block, 0xA5, bytes);
        EXPECT_EQ(block[0], 0xA5) << bytes;
        EXPECT_EQ(block[bytes - 1], 0xA5) << bytes;
#ifndef _WIN32
        if (bytes >= 4 * kMiB) {
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % (2 * kMiB), 0u) << bytes;
        }
#endif
        FreeLarge(block, bytes);
    }
}

TEST(LargeMemoryTest, AVectorGrowsKeepingItsValuesAndFillsNewOnesWithZeros) {
    std::vector<std::uint32_t, TLargeAllocator<std::uint32_t>> values(3 * kMiB, 7u);
    values.resize(5 * kMiB);
    EXPECT_EQ(values[3 * kMiB - 1], 7u);
    EXPECT_EQ(values[3 * kMiB], 0u);
    EXPECT_EQ(values.back(), 0u);
}

}  // namespace
}  // namespace pelvaro
