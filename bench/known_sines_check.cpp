// Compares the sines and cosines that the mechanisms hand to the slip pass of
// the auxiliary planes with the pass's own (SinCosToSingle of the extended
// radians) for COUNT random mechanisms: one-decimal angles and arbitrary
// singles, alternately. Prints how many of each angle were handed over and
// every difference (the first 20); exits 1 on any.
//   pelvaro-known-sines-check [COUNT [SEED]]
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>

#include "geometry/directional_operations.h"
#include "mechanism/mechanism.h"
#include "platform/extended.h"

int main(int argc, char** argv) {
    using namespace pelvaro;
    const long long count = argc > 1 ? std::atoll(argv[1]) : 10000000;
    std::mt19937_64 random(argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1);
    InitFloatingPoint();
    std::uniform_real_distribution<float> strikes(0.0f, 360.0f), dips(0.0f, 90.0f), rakes(-180.0f, 180.0f);
    std::uniform_int_distribution<int> strikeTenths(0, 3600), dipTenths(0, 900), rakeTenths(-1800, 1800);
    long long known[3] = {}, differences = 0;
    for (long long i = 0; i < count; ++i) {
        float strike, dip, rake;
        if (i % 2 == 0) {
            strike = static_cast<float>(strikeTenths(random)) / 10;
            dip = static_cast<float>(dipTenths(random)) / 10;
            rake = static_cast<float>(rakeTenths(random)) / 10;
        } else {
            strike = strikes(random);
            dip = dips(random);
            rake = rakes(random);
        }
        TEulerSines sines;
        const TMechanism m = MechanismOf(strike, dip, rake, false, sines);
        const TPlaneAngles& a = m.Auxiliary;
        const float angles[3] = {a.Dip, RoundToSingle(90.0L - static_cast<Extended>(a.Strike)), a.Rake};
        const TKnownSinCos* slots[3] = {&sines.First, &sines.Second, &sines.Third};
        for (int k = 0; k < 3; ++k) {
            if (slots[k]->Tag == 0) continue;
            ++known[k];
            float s, c;
            SinCosToSingle(Rad(static_cast<Extended>(angles[k])), s, c, false);
            if (!slots[k]->IsOf(angles[k]) || s != slots[k]->Sine || c != slots[k]->Cosine) {
                if (++differences <= 20) {
                    std::printf("%a %a %a angle %d (%a): %a %a instead of %a %a\n", strike, dip, rake, k, angles[k],
                                slots[k]->Sine, slots[k]->Cosine, s, c);
                }
            }
        }
    }
    std::printf("%lld mechanisms: known dip %lld, 90 - strike %lld, rake %lld; %lld differences\n", count, known[0],
                known[1], known[2], differences);
    return differences == 0 ? 0 : 1;
}
