// The cores to run on, and replaying the outcomes of parts run on threads.
#include "platform/parts.h"

#if defined(__linux__)
#include <sched.h>
#endif

#include <algorithm>
#include <thread>

namespace pelvaro {

int UsableCores() {
#if defined(__linux__)
    cpu_set_t usable;
    if (sched_getaffinity(0, sizeof usable, &usable) == 0) return std::max(CPU_COUNT(&usable), 1);
#endif
    const unsigned cores = std::thread::hardware_concurrency();
    return cores == 0 ? 1 : static_cast<int>(cores);
}

void ReplayOutcomes(std::vector<TPartOutcome>& outcomes) {
    for (TPartOutcome& outcome : outcomes) {
        for (const std::string& message : outcome.Messages) ShowMessage(message);
        if (outcome.Failure) std::rethrow_exception(std::exchange(outcome.Failure, nullptr));
    }
}

void ReplayOutcomes(std::vector<std::vector<TPartOutcome>>& stages) {
    for (std::vector<TPartOutcome>& stage : stages) ReplayOutcomes(stage);
}

}  // namespace pelvaro
