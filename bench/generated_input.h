// Generated input files for the benchmarks: lines of strike, dip and rake
// with one decimal (strike 0 to 359.9, dip 0 to 90, rake -180 to 180), from a
// fixed seed so that every run measures the same bytes.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

namespace pelvaro::bench {

// Writes count lines to path; false when the file cannot be written.
inline bool WriteGeneratedInput(const std::string& path, long long count, unsigned seed = 20240611u) {
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) return false;
    std::mt19937_64 random(seed);
    // Tenths of a degree.
    std::uniform_int_distribution<int> strike(0, 3599), dip(0, 900), rake(-1800, 1800);
    for (long long i = 0; i < count; ++i) {
        const int s = strike(random), d = dip(random), r = rake(random);
        std::fprintf(out, "%d.%d %d.%d %s%d.%d\n", s / 10, s % 10, d / 10, d % 10, r < 0 ? "-" : "", std::abs(r) / 10,
                     std::abs(r) % 10);
    }
    return std::fclose(out) == 0;
}

}  // namespace pelvaro::bench
