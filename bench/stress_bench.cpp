// Times the stress inversion unit on generated mechanisms (random strikes,
// dips and rakes to one decimal, the mechanism unit's vectors) and prints
// the wall time of the inversion alone. Run under /usr/bin/time for memory.
//   pelvaro-stress-bench COUNT THREADS [NOISE] [--planes given]
// NOISE: noise realizations (default 0: the inversion alone, with the
// friction scan and instability planes).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "stress/stress_inversion.h"
#include "stress/stress_parallel.h"

int main(int argc, char** argv) {
    using namespace pelvaro::stress;
    if (argc < 3) {
        std::fprintf(stderr, "usage: pelvaro-stress-bench COUNT THREADS [NOISE] [--planes given]\n");
        return 2;
    }
    const std::size_t count = std::strtoull(argv[1], nullptr, 10);
    TInversionSettings settings;
    settings.Threads = std::atoi(argv[2]);
    settings.NoiseRealizations = argc > 3 ? std::atoi(argv[3]) : 0;
    if (argc > 5 && std::strcmp(argv[4], "--planes") == 0 && std::strcmp(argv[5], "given") == 0) {
        settings.Planes = TPlaneRule::Given;
    }
    std::vector<TFault> faults;
    faults.reserve(count);
    TRandom random(2024, 1);
    for (std::size_t i = 0; i < count; ++i) {
        const float strike = static_cast<float>(static_cast<int>(random.Uniform() * 3600)) / 10;
        const float dip = static_cast<float>(static_cast<int>(random.Uniform() * 900) + 1) / 10;
        const float rake = static_cast<float>(static_cast<int>(random.Uniform() * 3600) - 1800) / 10;
        faults.push_back(FaultOf(strike, dip, rake));
    }
    const auto start = std::chrono::steady_clock::now();
    const TStressResult r = InvertStress(faults, settings);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("mechanisms %zu threads %d noise %d: %.3f s; sigma1 %.1f/%.1f R %.3f friction %.2f iterations %d\n",
                count, settings.Threads, settings.NoiseRealizations, seconds,
                static_cast<double>(r.Optimum.Axes[0].Direction.Trend), static_cast<double>(r.Optimum.Axes[0].Direction.Plunge),
                r.Optimum.R, r.Friction, r.Iterations);
    return 0;
}
