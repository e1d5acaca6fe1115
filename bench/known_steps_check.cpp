// Compares what the mechanisms hand to the slip pass of the auxiliary planes
// with the pass's own results for COUNT random mechanisms (one-decimal angles
// and arbitrary singles, alternately): the sines and cosines of the matrix's
// angles against SinCosToSingle of the extended radians, and the slip line's
// polar angle and longitude from the known direction against the extended
// arc tangents. Prints how many of each were taken from what is known and
// every difference (the first 20); exits 1 on any.
//   pelvaro-known-steps-check [COUNT [SEED]]
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>

#include "geometry/directional_operations.h"
#include "geometry/directional_steps.h"
#include "mechanism/mechanism.h"
#include "platform/extended.h"

int main(int argc, char** argv) {
    using namespace pelvaro;
    const long long count = argc > 1 ? std::atoll(argv[1]) : 10000000;
    std::mt19937_64 random(argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1);
    InitFloatingPoint();
    std::uniform_real_distribution<float> strikes(0.0f, 360.0f), dips(0.0f, 90.0f), rakes(-180.0f, 180.0f);
    std::uniform_int_distribution<int> strikeTenths(0, 3600), dipTenths(0, 900), rakeTenths(-1800, 1800);
    long long known[3] = {}, knownPolar = 0, knownLongitude = 0, differences = 0;
    const TVec3 start = AzPlToVec(MakePair(90.0f, 0.0f));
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
        TKnownSlipSteps steps;
        const TMechanism m = MechanismOf(strike, dip, rake, false, steps);
        const TEulerSines& sines = steps.Sines;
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
        // The slip step's vector as the pass forms it, and its two arc
        // tangents in degrees.
        const TKnownDirection& direction = steps.Direction;
        if (!direction.Known) continue;
        TVec3 v = MulMatVec(EulerMatrix(angles[0], angles[1], a.Rake), start);
        if (v.z > 0.0f) v = NegateVec(v);
        const float r =
            RoundToSingle(Sqrt(static_cast<Extended>(directional_steps::DotProductOf<TCheckEachStep>(v, v))));
        if (r == 0.0f) continue;
        const Extended q = static_cast<Extended>(v.z) / r;
        const struct {
            Extended y, x;
            const TNearAngle& near;
            long long& taken;
        } tangents[2] = {{ArcCosSide(q), q, direction.Polar, knownPolar},
                         {static_cast<Extended>(v.y), static_cast<Extended>(v.x), direction.Longitude, knownLongitude}};
        for (const auto& t : tangents) {
            float degrees;
            if (!ArcTanDegreesNear(t.y, t.x, t.near.Angle, t.near.Cos, t.near.Sin, degrees)) continue;
            ++t.taken;
            const float expected = RoundToSingle(Deg(ArcTan2(t.y, t.x)));
            if (degrees != expected && ++differences <= 20) {
                std::printf("%a %a %a arc tangent of %La %La: %a instead of %a\n", strike, dip, rake, t.y, t.x,
                            degrees, expected);
            }
        }
    }
    std::printf("%lld mechanisms: known dip %lld, 90 - strike %lld, rake %lld, polar angle %lld, longitude %lld; "
                "%lld differences\n",
                count, known[0], known[1], known[2], knownPolar, knownLongitude, differences);
    return differences == 0 ? 0 : 1;
}
