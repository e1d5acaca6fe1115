// Work of the inversion shared out over threads: blocks of a fixed size (so
// the sums of each block, added in block order, are the same however many
// threads there are) and random streams fixed by what they are for, never by
// the thread that draws them.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>

namespace pelvaro::stress {

// The threads of an inversion where nobody chose them (the program without
// --threads, the window): the processor's cores, at most 8.
int DefaultThreads();

// Runs body(0) .. body(count - 1) on up to threads threads; rethrows the
// failure of the lowest index, so a failure is the same at any thread count.
void ParallelFor(int threads, std::size_t count, const std::function<void(std::size_t)>& body);

// xoshiro256** (Blackman and Vigna 2018), seeded by splitmix64 from the seed
// and the numbers that name the stream. Its numbers, and the uniform and
// normal deviates made from them here, are defined bit for bit (the
// standard library's distributions are not).
class TRandom {
public:
    TRandom(std::uint64_t seed, std::uint64_t a, std::uint64_t b = 0, std::uint64_t c = 0);
    std::uint64_t Next() {
        const std::uint64_t result = Rotl(s_[1] * 5, 7) * 9;
        const std::uint64_t t = s_[1] << 17;
        s_[2] ^= s_[0];
        s_[3] ^= s_[1];
        s_[1] ^= s_[2];
        s_[0] ^= s_[3];
        s_[2] ^= t;
        s_[3] = Rotl(s_[3], 45);
        return result;
    }
    // In (0, 1), 53 random bits.
    double Uniform() { return (static_cast<double>(Next() >> 11) + 0.5) * 0x1p-53; }
    // Standard normal (Box and Muller 1958).
    double Normal();
    // In [0, n).
    std::size_t Below(std::size_t n) { return static_cast<std::size_t>(Uniform() * static_cast<double>(n)) % n; }

private:
    static std::uint64_t Rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
    std::uint64_t s_[4];
    double spare_ = 0;
    bool haveSpare_ = false;
};

}  // namespace pelvaro::stress
