// Threads and random streams of the inversion.
#include "stress/stress_parallel.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>

#include "platform/parts.h"

namespace pelvaro::stress {

// hardware_concurrency() gives 0 when the core count is unknown, which yields one thread;
// otherwise the count is capped, so 4 cores give 4 and 12 give 8.
int DefaultThreads() {
    const unsigned cores = std::thread::hardware_concurrency();
    return cores == 0 ? 1 : static_cast<int>(cores < 8 ? cores : 8);
}

void ParallelFor(int threads, std::size_t count, const std::function<void(std::size_t)>& body) {
    // workers never exceeds count. So count 0 or 1, threads of 1 or less, or a single worker all
    // run the bodies in index order on the caller's thread, where the first failure propagates at
    // once.
    const std::size_t workers = std::min<std::size_t>(static_cast<std::size_t>(std::max(threads, 1)), count);
    if (workers <= 1) {
        for (std::size_t i = 0; i < count; ++i) body(i);
        return;
    }
    // A shared atomic counter hands out each index exactly once. A failing body does not stop the
    // other indices, and only the exception of the lowest failing index is kept: failures at 7 and
    // 3 rethrow the one from 3, whatever the timing.
    std::atomic<std::size_t> next{0};
    std::mutex failureMutex;
    std::exception_ptr failure;
    std::size_t failureIndex = count;
    auto work = [&] {
        for (;;) {
            const std::size_t i = next.fetch_add(1);
            if (i >= count) return;
            try {
                body(i);
            } catch (...) {
                std::lock_guard<std::mutex> lock(failureMutex);
                if (i < failureIndex) {
                    failureIndex = i;
                    failure = std::current_exception();
                }
            }
        }
    };
    RunOnThreads(workers, [&work](std::size_t) { work(); });
    if (failure) std::rethrow_exception(failure);
}

namespace {

std::uint64_t SplitMix(std::uint64_t& state) {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

}  // namespace

TRandom::TRandom(std::uint64_t seed, std::uint64_t a, std::uint64_t b, std::uint64_t c) {
    std::uint64_t state = seed;
    // Each naming number is mixed in through its own splitmix step, so
    // neighbouring streams share nothing.
    for (const std::uint64_t part : {a, b, c}) {
        // Each of a, b and c is folded into the state in turn, so streams that differ in any
        // naming number start from different states.
        state ^= SplitMix(state) + part * 0xD1B54A32D192ED03ull;
    }
    // The four xoshiro state words are filled from successive splitmix outputs of the mixed state.
    for (std::uint64_t& word : s_) word = SplitMix(state);
}

// Each pair of uniforms gives two deviates. The second is held in spare_ for the next call, so the
// values a stream yields depend on how many calls came before. Uniform() never returns 0, so the
// log is always finite.
double TRandom::Normal() {
    if (haveSpare_) {
        haveSpare_ = false;
        return spare_;
    }
    const double radius = std::sqrt(-2.0 * std::log(Uniform()));
    const double angle = 6.283185307179586 * Uniform();
    spare_ = radius * std::sin(angle);
    haveSpare_ = true;
    return radius * std::cos(angle);
}

}  // namespace pelvaro::stress
