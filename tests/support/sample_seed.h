// The seed of a sampled check of an exhaustive comparison: new on every run,
// so that the runs together cover more than any one of them, or the one in
// PELVARO_SAMPLE_SEED to rerun a failed sample. The test prints it.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <random>
#include <string>

namespace pelvaro::test_support {

inline std::uint64_t SampleSeed(const std::string& check) {
    std::uint64_t seed = 0;
    if (const char* given = std::getenv("PELVARO_SAMPLE_SEED"); given != nullptr && *given != '\0') {
        seed = std::strtoull(given, nullptr, 10);
    } else {
        std::random_device device;
        seed = (std::uint64_t{device()} << 32) | device();
    }
    std::cout << check << ": sample seed " << seed << " (rerun with PELVARO_SAMPLE_SEED=" << seed << ")\n";
    return seed;
}

}  // namespace pelvaro::test_support
