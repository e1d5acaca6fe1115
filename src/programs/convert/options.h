// The converter's command line: its options, their parsing and the help text.
#pragma once

#include <string>
#include <vector>

#include "formats/catalogue_fields.h"
#include "inputs/input_layouts.h"
#include "plot_step.h"

namespace pelvaro::convert {

inline constexpr const char* kProgram = "pelvaro-convert";
inline constexpr const char* kStandardInput = "standard input";
inline constexpr const char* kStandardOutput = "standard output";

// The text of --help, as this build offers the options.
std::string UsageText();

// Which nodal planes each record gives: the plane of the input, the other
// one, or both (given first).
enum class TPlaneChoice { Given, Auxiliary, Both };
// What the output is made of.
enum class TOutputFormat { Kfl, Table, Csv, Jsonl, StressInverse, Satsi, Slick, MecaA, MecaC };
// What the input is: the NIED reader's file, a delimited table (columns by
// number or by a header row), a meca -Sa or -Sc table, or one of the
// agencies' layouts (inputs/input_layouts.h).
enum class TInputKind { Nied, Columns, MecaA, MecaC, Layout };

struct TOptions {
    std::string Input;
    bool HaveInput = false;
    std::string Output;  // empty with HaveOutput false: standard output
    bool HaveOutput = false;
    TPlaneChoice Plane = TPlaneChoice::Given;
    TOutputFormat Format = TOutputFormat::Kfl;
    TInputKind InputKind = TInputKind::Nied;
    formats::TColumnLayout Columns;  // --columns
    bool Header = false;              // --header
    inputs::TInputLayout Layout = inputs::TInputLayout::Ndk;  // with TInputKind::Layout
    bool DetectLayout = false;  // no --input: the layout is recognised by the content
    inputs::TLayoutOptions LayoutOptions;  // --author, --all-mechanisms
    std::string InputPrefix;  // the first bytes of standard input, taken to recognise its layout
    TPlotRequest Plot;  // --plot and its options
    bool Help = false;
    bool Version = false;
};

// The value of the option at arguments[i] given as "--name VALUE" (i then
// moves to the value) or "--name=VALUE"; false when it is not that option,
// and error set when the value is missing.
bool OptionValue(const std::vector<std::string>& arguments, std::size_t& i, const std::string& name,
                 std::string& value, std::string& error);

// Fills options; returns an empty text, or the usage error.
std::string ParseArguments(const std::vector<std::string>& arguments, TOptions& options);

}  // namespace pelvaro::convert
