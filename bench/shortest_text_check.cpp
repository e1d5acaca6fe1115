// Compares FormatShortest with std::to_chars for every single's bit pattern
// (or those from FIRST to LAST, hex): a run over all 2^32 takes minutes on one
// core. Prints each difference (the first 20) and the count; exits 1 on any.
//   pelvaro-shortest-check [FIRST LAST]
#include <charconv>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <bit>

#include "faultdata/shortest_text.h"

int main(int argc, char** argv) {
    std::uint64_t first = 0, last = 0xFFFFFFFFu;
    if (argc == 3) {
        first = std::strtoull(argv[1], nullptr, 16);
        last = std::strtoull(argv[2], nullptr, 16);
    }
    if ((argc != 1 && argc != 3) || first > last || last > 0xFFFFFFFFu) {
        std::fprintf(stderr, "usage: pelvaro-shortest-check [FIRST LAST]\n");
        return 2;
    }
    std::uint64_t differences = 0;
    for (std::uint64_t bits = first; bits <= last; ++bits) {
        const float value = std::bit_cast<float>(static_cast<std::uint32_t>(bits));
        char expected[64], got[pelvaro::kMaxShortestText];
        const auto expectedSize = static_cast<std::size_t>(std::to_chars(expected, expected + sizeof expected, value).ptr - expected);
        const std::size_t gotSize = pelvaro::FormatShortest(value, got);
        if (gotSize != expectedSize || std::memcmp(got, expected, gotSize) != 0) {
            if (++differences <= 20) {
                std::printf("%08" PRIx64 ": to_chars '%.*s', FormatShortest '%.*s'\n", bits, static_cast<int>(expectedSize),
                            expected, static_cast<int>(gotSize), got);
            }
        }
        if ((bits & 0x0FFFFFFFu) == 0x0FFFFFFFu) {
            std::printf("checked up to %08" PRIx64 ", %" PRIu64 " differences\n", bits, differences);
            std::fflush(stdout);
        }
    }
    std::printf("%" PRIu64 " of %" PRIu64 " bit patterns differ\n", differences, last - first + 1);
    return differences == 0 ? 0 : 1;
}
