// Replaying the outcomes of parts run on threads.
#include "platform/parts.h"

namespace pelvaro {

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
