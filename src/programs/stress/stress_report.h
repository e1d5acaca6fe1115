// The texts pelvaro-stress writes: the report as text, json or csv, the
// per-mechanism csv and the per-realization csv.
#pragma once

#include <string>
#include <vector>

#include "options.h"
#include "stress/stress_inversion.h"
#include "stress_input.h"

namespace pelvaro::stress_program {

// The whole data set's result and, with groups, each group's.
struct TStressRun {
    stress::TStressResult All;
    std::vector<stress::TGroupResult> Groups;
    bool Grouped = false;
};

std::string ReportText(const TStressRun& run, const TStressOptions& options);
std::string MechanismsCsv(const TStressRun& run, const TStressInput& input);
std::string RealizationsCsv(const TStressRun& run);

}  // namespace pelvaro::stress_program
