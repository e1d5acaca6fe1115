// Work split into consecutive parts run on threads, with the outcome of one
// thread: each part's messages are collected and its failure caught on its
// own thread, and both are replayed afterwards in part order, so that what
// the user sees is what a single pass over the parts, one after the other,
// would have shown. Every thread of the programs starts here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "platform/extended.h"
#include "platform/messages.h"

namespace pelvaro {

// The cores this process may run on (taskset, a container's share), at least 1.
int UsableCores();

// Starts work() on a thread of its own, with the floating-point settings of
// InitFloatingPoint: a new thread starts with the system's, which need not be
// these, and the last bits of the results depend on them. Throws
// std::system_error where no thread can be had. The one place that starts a
// thread.
template <class TWork>
std::jthread StartThread(TWork work) {
    return std::jthread([work = std::move(work)]() mutable {
        InitFloatingPoint();
        work();
    });
}

// Runs work(0) .. work(parts - 1): the first on this thread, each other one on
// a thread of its own where one can be had (this thread takes the rest).
// Helper threads start with the floating-point settings of InitFloatingPoint;
// this thread's flags are cleared afterwards, as after a pass on one thread.
// work must not throw (a failure is the caller's to keep).
template <class TWork>
void RunOnThreads(std::size_t parts, const TWork& work) {
    if (parts == 0) return;
    {
        std::vector<std::jthread> helpers;
        helpers.reserve(parts - 1);
        std::size_t started = 1;
        try {
            for (; started < parts; ++started) helpers.push_back(StartThread([&work, started] { work(started); }));
        } catch (const std::system_error&) {
            // No more threads to be had: this one takes the remaining parts.
        }
        work(std::size_t{0});
        for (std::size_t p = started; p < parts; ++p) work(p);
    }
    ClearFloatingPointErrors();
}

// What one part met in one stage: the messages it showed and its failure.
struct TPartOutcome {
    std::vector<std::string> Messages;
    std::exception_ptr Failure;
};

// Runs work(part, stage) for every part and its stages 0 .. stages - 1 in
// order, on the part's thread, each stage's messages collected and a failure
// ending that part. Returns the outcomes by stage, then part.
template <class TWork>
std::vector<std::vector<TPartOutcome>> RunPartStages(std::size_t parts, int stages, const TWork& work) {
    std::vector<std::vector<TPartOutcome>> outcomes(static_cast<std::size_t>(stages),
                                                    std::vector<TPartOutcome>(parts));
    RunOnThreads(parts, [&](std::size_t p) {
        for (int stage = 0; stage < stages; ++stage) {
            TPartOutcome& outcome = outcomes[static_cast<std::size_t>(stage)][p];
            {
                TMessageCollector collector;
                try {
                    work(p, stage);
                } catch (...) {
                    outcome.Failure = std::current_exception();
                }
                outcome.Messages = std::move(collector.Messages);
            }
            if (outcome.Failure) return;
        }
    });
    return outcomes;
}

// Shows the messages of the outcomes in order and throws the first failure,
// after the messages of its own part; nothing after it is shown.
void ReplayOutcomes(std::vector<TPartOutcome>& outcomes);
void ReplayOutcomes(std::vector<std::vector<TPartOutcome>>& stages);

// The usual case: every part's stages run on threads, then replayed stage by
// stage in part order.
template <class TWork>
void RunPartsInOrder(std::size_t parts, int stages, const TWork& work) {
    std::vector<std::vector<TPartOutcome>> outcomes = RunPartStages(parts, stages, work);
    ReplayOutcomes(outcomes);
}

// One stage: work(part).
template <class TWork>
void RunPartsInOrder(std::size_t parts, const TWork& work) {
    RunPartsInOrder(parts, 1, [&work](std::size_t p, int) { work(p); });
}

// The first and last (1-based, inclusive) of count records in part p of
// parts equal shares.
inline std::pair<std::int32_t, std::int32_t> PartRange(std::int32_t count, std::size_t p, std::size_t parts) {
    const auto n = static_cast<std::int64_t>(parts);
    const auto k = static_cast<std::int64_t>(p);
    return {static_cast<std::int32_t>(1 + std::int64_t{count} * k / n),
            static_cast<std::int32_t>(std::int64_t{count} * (k + 1) / n)};
}

}  // namespace pelvaro
