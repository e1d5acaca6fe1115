// The table of output formats. Each format is one file that makes its row
// (its name on the command line, its line of the help text, what it needs of
// the records, the factory of its writer); the rows of the built-in formats
// are listed in formats/output_formats.cpp, and a program or a test may add
// its own. The table drives the option's parsing, its help text and the
// choice of the writer.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/record_source.h"
#include "conversion/record_writer.h"

namespace pelvaro::conversion {

// A first look at every record before the first is written (satsi numbers
// its cells from the data's smallest lon and lat): Add sees each run as it
// is read, Finish puts what it found into the writer's source.
class TSurvey {
public:
    virtual ~TSurvey() = default;
    virtual void Add(const TSourceRun& run) = 0;
    virtual void Finish(formats::TWriterSource& source) = 0;
};

struct TOutputFormat {
    std::string Name;  // as --format takes it
    // Its part of the help text, one sentence without the closing ';'.
    std::string Help;
    TWriterNeeds Needs;
    // The usage error of --plane both for a format that takes one plane per
    // mechanism; empty: both planes are written.
    std::string RefusesBothPlanes;
    std::unique_ptr<TRecordWriter> (*Make)(const TWriterRequest& request) = nullptr;
    // Null: no first look is needed.
    std::unique_ptr<TSurvey> (*MakeSurvey)(const TWriterRequest& request) = nullptr;
};

// The built-in rows, then those added, in that order.
const std::vector<TOutputFormat>& OutputFormats();
// The row of a name, or null.
const TOutputFormat* FindOutputFormat(std::string_view name);
// Adds a row (a format of a program or a test of its own); a row of the same
// name replaces it.
void RegisterOutputFormat(TOutputFormat format);

// "a, b or c" of the names of the rows.
std::string OutputFormatNames();

// The built-in rows, one per format file (formats/output_formats.cpp).
std::vector<TOutputFormat> BuiltInOutputFormats();

// The help texts of a table's rows joined by "; " and wrapped into lines of
// at most width - indent characters, each line after the first indented.
std::string WrapHelp(const std::vector<std::string>& parts, std::size_t indent, std::size_t width);

}  // namespace pelvaro::conversion
