// The texts of a stress inversion's results: the report as text, json or
// csv, the per-mechanism csv and the per-realization csv. pelvaro-stress
// writes them; the desktop program shows and saves the same report.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "mechanism/mechanism.h"
#include "stress/stress_inversion.h"

namespace pelvaro::stress {

enum class TReportFormat { Text, Json, Csv };

// The whole data set's result and, with groups, each group's.
struct TStressRun {
    TStressResult All;
    std::vector<TGroupResult> Groups;
    bool Grouped = false;
};

// settings are those the run was inverted with (the texts name some).
std::string ReportText(const TStressRun& run, TReportFormat format, const TInversionSettings& settings);
// angles: the given planes in input order; lines: the line each record began
// on (0 where the reader does not say).
std::string MechanismsCsv(const TStressRun& run, std::span<const TPlaneAngles> angles, std::span<const long long> lines);
std::string RealizationsCsv(const TStressRun& run);

}  // namespace pelvaro::stress
