// Checks the double-precision route of the singles of sine and cosine against
// the extended route for every single angle a in degrees with |a| <= limit,
// as the passes take them (the sine and cosine of Rad(a)). Takes about five
// minutes for the default limit of 720 on one core; parts split the work
// among processes.
//   pelvaro-sine-route-check [LIMIT [PART PARTS]]
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>

#include "platform/extended.h"

using namespace pelvaro;

int main(int argc, char** argv) {
    InitFloatingPoint();
    const float limit = argc > 1 ? static_cast<float>(std::atof(argv[1])) : 720.0f;
    const int part = argc > 2 ? std::atoi(argv[2]) : 0;
    const int parts = argc > 3 ? std::atoi(argv[3]) : 1;
    if (!(limit >= 0) || parts < 1 || part < 0 || part >= parts) {
        std::fprintf(stderr, "usage: pelvaro-sine-route-check [LIMIT [PART PARTS]]\n");
        return 2;
    }
    const std::uint32_t top = std::bit_cast<std::uint32_t>(limit);
    long long angles = 0, differing = 0;
    for (std::uint64_t b = static_cast<std::uint64_t>(part); b <= top; b += static_cast<std::uint64_t>(parts)) {
        for (const std::uint32_t sign : {0u, 0x80000000u}) {
            const float a = std::bit_cast<float>(static_cast<std::uint32_t>(b) | sign);
            float s1 = 0, c1 = 0, s2 = 0, c2 = 0;
            SinCosToSingle(Rad(static_cast<Extended>(a)), s1, c1, true);
            SinCosToSingle(Rad(static_cast<Extended>(a)), s2, c2, false);
            ++angles;
            if (std::bit_cast<std::uint32_t>(s1) != std::bit_cast<std::uint32_t>(s2) ||
                std::bit_cast<std::uint32_t>(c1) != std::bit_cast<std::uint32_t>(c2)) {
                if (++differing <= 20) std::printf("differs at %a degrees\n", static_cast<double>(a));
            }
        }
    }
    std::printf("%lld angles, %lld differ\n", angles, differing);
    return differing == 0 ? 0 : 1;
}
