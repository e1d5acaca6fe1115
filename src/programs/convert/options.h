// The converter's command line: its options, their parsing and the help text.
#pragma once

#include <string>
#include <vector>

#include "conversion/record_writer.h"
#include "formats/catalogue_fields.h"
#include "platform/command_line.h"
#include "plot_step.h"

namespace pelvaro::convert {

inline constexpr const char* kProgram = "pelvaro-convert";
inline constexpr const char* kStandardOutput = "standard output";

// The text of --help, as this build offers the options.
std::string UsageText();

using conversion::TPlaneChoice;

struct TOptions {
    std::string Input;
    bool HaveInput = false;
    std::string Output;  // empty with HaveOutput false: standard output
    bool HaveOutput = false;
    TPlaneChoice Plane = TPlaneChoice::Given;
    std::string Format = "kfl";  // a row of the output formats' table
    // A row of the input layouts' table; empty: chosen by the input's
    // first bytes, else nied.
    std::string Layout;
    formats::TColumnLayout Columns;  // --columns
    bool Header = false;              // --header
    double Cell = 1;                  // --cell: satsi's grid cells in degrees
    std::string Author;          // --author: the ISC bulletin\'s agency (empty: all)
    bool AllMechanisms = false;  // --all-mechanisms: QuakeML\'s every mechanism of an event
    TPlotRequest Plot;  // --plot and its options
    bool Help = false;
    bool Version = false;
};

// Fills options; returns an empty text, or the usage error.
std::string ParseArguments(const std::vector<std::string>& arguments, TOptions& options);

}  // namespace pelvaro::convert
