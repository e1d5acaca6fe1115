// pelvaro-stress's command line: its options, their parsing and the help text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "formats/catalogue_fields.h"
#include "stress/stress_inversion.h"
#include "stress/stress_report.h"

namespace pelvaro::stress_program {

inline constexpr const char* kProgram = "pelvaro-stress";
inline constexpr const char* kStandardOutput = "standard output";

using TReportFormat = stress::TReportFormat;
// The pictures of --plot-kind (the plot unit draws them where it is built).
enum class TPictureKind { Stress, Mohr, Ratio };

struct TStressOptions {
    std::string Input;
    bool HaveInput = false;
    // A row of the input layouts' table, as the converter's --input takes
    // it; empty: chosen by the input's first bytes, else nied.
    std::string Layout;
    formats::TColumnLayout Columns;
    bool Header = false;
    std::string Author;          // --author: the ISC bulletin's agency (empty: all)
    bool AllMechanisms = false;  // --all-mechanisms: QuakeML's every mechanism of an event
    std::string Output;  // empty: standard output
    TReportFormat Format = TReportFormat::Text;
    std::string MechanismsFile, RealizationsFile;
    std::string PlotFile;  // --plot, empty for none
    TPictureKind PlotKind = TPictureKind::Stress;
    int PlotSize = 800;    // --size: a PNG picture's side in pixels
    stress::TInversionSettings Settings;
    std::string GroupBy;  // a column name, empty for none
    bool Cells = false;
    double CellLon = 0, CellLat = 0;
    std::size_t MinPerCell = 20;
    bool Help = false;
    bool Version = false;
};

std::string UsageText();

// Fills options; returns an empty text, or the usage error.
std::string ParseArguments(const std::vector<std::string>& arguments, TStressOptions& options);

}  // namespace pelvaro::stress_program
