// pelvaro-stress run in this process: its formats, files, groups, usage
// errors and failures that write nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "conversion/input_layouts.h"
#include "converter.h"
#include "stress_program.h"
#include "support/converter_here.h"
#include "support/file_test_support.h"
#include "support/stress_example.h"
#include "support/stress_run.h"
#include "support/temp_folder.h"

namespace pelvaro {
namespace {

namespace fs = std::filesystem;

using testing::kStressExample;
// `PELVARO_LAYOUT_FIXTURES` is not defined in this file; it names the folder holding the agency
// files read below, multiple.ndk and isc.csv.
const std::string kLayoutFixtures = PELVARO_LAYOUT_FIXTURES;

// A csv text without its third column (the mechanisms file's line).
std::string WithoutLines(const std::string& csv) {
    // Each line drops the field between its second and third commas. For ",1,3,152.6", a=0, b=2
    // and c=4, which gives ",1," + "152.6". The header line loses "line" the same way. Every line
    // must hold at least three commas.
    std::istringstream in(csv);
    std::string line, out;
    while (std::getline(in, line)) {
        const std::size_t a = line.find(','), b = line.find(',', a + 1), c = line.find(',', b + 1);
        out += line.substr(0, b + 1) + line.substr(c + 1) + "\n";
    }
    return out;
}

using testing::ReadFile;
using testing::TStressRun;
using testing::WriteFile;

class StressProgram : public ::testing::Test {
protected:
    // The program run on arguments, with standardInput as its standard
    // input where one is given.
    TStressRun Run(const std::vector<std::string>& arguments, const std::string* standardInput = nullptr) {
        // A null standardInput means the run is given no standard input text.
        return testing::RunStressHere(temp_, arguments, standardInput);
    }
    // The converter run the same way, for the messages both give.
    TStressRun Convert(const std::vector<std::string>& arguments) {
        // The converter's result is recast as a TStressRun so that its Status and Errors compare
        // directly with those of the stress program.
        const testing::TConverterRun r = testing::RunConverterHere(temp_, arguments);
        return {r.Status, r.Out, r.Err};
    }
    fs::path Path(const std::string& name) const { return folder_ / name; }

    pelvaro::testing::TTempFolder temp_;
    // Members are initialised in declaration order, so temp_ must be declared before folder_,
    // which reads its root.
    fs::path folder_ = temp_.Root();
};

TEST_F(StressProgram, ExampleReportInEveryFormat) {
    const std::vector<std::string> input{kStressExample, "--columns", "strike=1,dip=2,rake=3", "--noise", "20"};
    // `with` copies the shared arguments and appends the extra ones, so each format below runs on
    // the same input, columns and noise.
    auto with = [&](std::vector<std::string> more) {
        std::vector<std::string> a = input;
        a.insert(a.end(), more.begin(), more.end());
        return a;
    };
    const TStressRun text = Run(input);
    ASSERT_EQ(text.Status, 0) << text.Errors;
    EXPECT_EQ(text.Errors, "");
    // The text report pads its labels to a fixed column, so these searches include the exact
    // spaces.
    EXPECT_NE(text.Output.find("mechanisms        167\n"), std::string::npos) << text.Output;
    EXPECT_NE(text.Output.find("friction          0.85 (the highest mean instability of 0.4 to 1 by 0.05)"),
              std::string::npos);
    EXPECT_NE(text.Output.find("sigma1   138.6    35.1"), std::string::npos) << text.Output;
    EXPECT_NE(text.Output.find("sigma3   233.1     6.5"), std::string::npos);
    EXPECT_NE(text.Output.find("R                 0.781 (95%: "), std::string::npos);
    EXPECT_NE(text.Output.find("realizations      20 (20 noise of 5 degrees)"), std::string::npos);

    const TStressRun json = Run(with({"--format", "json"}));
    ASSERT_EQ(json.Status, 0) << json.Errors;
    // The JSON object must start with these keys in this order; `rfind(..., 0)` matches only at
    // the very start.
    EXPECT_EQ(json.Output.rfind("{\"mechanisms\": 167, \"planes\": \"instability\", \"friction\": 0.85, \"shape_ratio\": {\"value\": 0.78", 0), 0u)
        << json.Output;
    EXPECT_NE(json.Output.find("\"sigma1\": {\"trend\": 138.5"), std::string::npos);
    EXPECT_NE(json.Output.find("\"regime\": \"SS\""), std::string::npos);
    // Without --group-by or --cells there is no "groups" key.
    EXPECT_EQ(json.Output.find("\"groups\""), std::string::npos);
    EXPECT_EQ(json.Output.back(), '\n');

    // The CSV format gives exactly one header and one data row for an ungrouped run; --planes
    // given and --friction 0.6 also appear in that row.
    const TStressRun csv = Run(with({"--format", "csv", "--planes", "given", "--friction", "0.6"}));
    ASSERT_EQ(csv.Status, 0) << csv.Errors;
    std::istringstream lines(csv.Output);
    std::string header, row, extra;
    std::getline(lines, header);
    std::getline(lines, row);
    EXPECT_FALSE(std::getline(lines, extra));
    EXPECT_EQ(header.substr(0, 40), "group,mechanisms,planes,friction,sigma1_");
    // The row begins with a comma because the group field is empty when nothing is grouped.
    EXPECT_EQ(row.substr(0, 20), ",167,given,0.6,137.4");
}

// The runs differ only in thread count and file names, so any difference in output or file
// contents would come from the threading.
TEST_F(StressProgram, SameSeedSameBytesWhateverTheThreadsAndTheCsvFiles) {
    const std::vector<std::string> base{kStressExample, "--columns", "strike=1,dip=2,rake=3", "--noise", "8",
                                        "--bootstrap", "4", "--seed", "7", "--format", "json"};
    std::vector<std::string> one = base, four = base;
    one.insert(one.end(), {"--threads", "1", "--mechanisms", Path("m1.csv"), "--realizations", Path("r1.csv")});
    four.insert(four.end(), {"--threads", "4", "--mechanisms", Path("m4.csv"), "--realizations", Path("r4.csv")});
    const TStressRun a = Run(one), b = Run(four);
    ASSERT_EQ(a.Status, 0) << a.Errors;
    ASSERT_EQ(b.Status, 0) << b.Errors;
    EXPECT_EQ(a.Output, b.Output);
    const std::string m = ReadFile(Path("m1.csv")), r = ReadFile(Path("r1.csv"));
    EXPECT_EQ(m, ReadFile(Path("m4.csv")));
    EXPECT_EQ(r, ReadFile(Path("r4.csv")));
    // 168 newlines are the header plus one row for each of the 167 mechanisms that the text report
    // counts.
    EXPECT_EQ(std::count(m.begin(), m.end(), '\n'), 168);
    EXPECT_EQ(m.substr(0, m.find('\n')), "group,record,line,strike,dip,rake,plane,misfit,instability,normal,shear");
    // The first data line of the file is its third.
    EXPECT_EQ(m.substr(m.find('\n') + 1, 10), ",1,3,152.6");
    // Thirteen newlines agree with a header and one row per draw, 8 noise and 4 bootstrap; row 9
    // is then the first bootstrap row.
    EXPECT_EQ(std::count(r.begin(), r.end(), '\n'), 13);
    EXPECT_NE(r.find("\n,9,bootstrap,"), std::string::npos);
}

TEST_F(StressProgram, GroupsByColumnAndCells) {
    // Two clusters of the example's mechanisms with an id and a position
    // (B first, as the groups come in order of first appearance).
    std::string table = "strike,dip,rake,cluster,lon,lat\n";
    // `n++ % 3 != 0` sends indices 0, 3, …, 99 to B, 34 of the 100, and the other 66 to A. Index 0
    // is B, so B comes first.
    int n = 0;
    for (const auto& [s, d, r] : testing::StressExampleAngles(100)) {
        const bool first = n++ % 3 != 0;
        table += s + "," + d + "," + r + "," + (first ? "A" : "B") + "," + (first ? "12.4" : "12.6") + ",50.2\n";
    }
    // C is one mechanism far from the rest, so it forms its own group and is skipped with a
    // warning for having fewer than 20.
    table += "10,80,0,C,40,40\n";
    WriteFile(Path("clusters.csv"), table);
    const TStressRun byId = Run({Path("clusters.csv"), "--header", "--columns", "strike=1,dip=2,rake=3,id=4", "--group-by", "id",
                           "--noise", "0", "--format", "json"});
    ASSERT_EQ(byId.Status, 0) << byId.Errors;
    // The whole error text is compared: the warning for C is the only message, and the run still
    // succeeds.
    EXPECT_EQ(byId.Errors, "pelvaro-stress: warning: group 'C' skipped: 1 mechanism, fewer than 20\n");
    EXPECT_NE(byId.Output.find("\"groups\": [{\"group\": \"B\", \"mechanisms\": 34,"), std::string::npos) << byId.Output;
    EXPECT_NE(byId.Output.find("}, {\"group\": \"A\", \"mechanisms\": 66,"), std::string::npos);

    // With 0.5-degree cells, A's longitude 12.4 falls in 12:12.5 and B's 12.6 in 12.5:13, both at
    // latitude 50.2. A --min-per-cell of 40 keeps A's 66 and skips B's 34.
    const TStressRun cells = Run({Path("clusters.csv"), "--header", "--cells", "0.5,0.5", "--min-per-cell", "40", "--noise",
                            "0", "--format", "csv"});
    ASSERT_EQ(cells.Status, 0) << cells.Errors;
    EXPECT_NE(cells.Errors.find("group '12.5:13/50:50.5' skipped: 34 mechanisms, fewer than 40"), std::string::npos)
        << cells.Errors;
    EXPECT_NE(cells.Output.find("\n12:12.5/50:50.5,66,instability,"), std::string::npos) << cells.Output;
}

TEST_F(StressProgram, UsageErrors) {
    struct TCase {
        std::vector<std::string> Arguments;
        const char* Text;
    };
    // Each case is refused as a usage error with status 2 and the program name as a prefix. Case
    // "a" names a file that is never read, because the options fail first.
    const TCase cases[] = {
        {{}, "no input file given"},
        {{"a", "b"}, "more than one input file given ('a' and 'b')"},
        {{"a", "--format", "xml"}, "invalid value 'xml' for option '--format': expected text, json or csv"},
        {{"a", "--planes", "both"}, "invalid value 'both' for option '--planes'"},
        {{"a", "--friction", "0.4:0.2:0.05"}, "the friction range is empty"},
        {{"a", "--friction", "-1"}, "the friction must not be negative"},
        {{"a", "--friction", "0.4:x"}, "expected a number or LOW:HIGH:STEP"},
        {{"a", "--confidence", "100"}, "the confidence must lie between 0 and 100 percent"},
        {{"a", "--iterations", "0"}, "invalid value '0' for option '--iterations'"},
        {{"a", "--cells", "1"}, "expected two sizes above 0 in degrees, LON,LAT"},
        {{"a", "--cells", "1,1", "--group-by", "id"}, "--group-by and --cells cannot be given together"},
        {{"a", "--seed"}, "option '--seed' needs a value"},
        {{"a", "--frobnicate"}, "unknown option '--frobnicate'"},
    };
    for (const TCase& c : cases) {
        const TStressRun r = Run(c.Arguments);
        EXPECT_EQ(r.Status, 2);
        EXPECT_EQ(r.Errors.rfind("pelvaro-stress: ", 0), 0u);
        EXPECT_NE(r.Errors.find(c.Text), std::string::npos) << r.Errors;
        EXPECT_NE(r.Errors.find("Try 'pelvaro-stress --help'"), std::string::npos);
        // Usage errors print nothing on standard output.
        EXPECT_EQ(r.Output, "");
    }
    const TStressRun help = Run({"--help"});
    EXPECT_EQ(help.Status, 0);
    EXPECT_EQ(help.Output.rfind("Usage: pelvaro-stress INPUT", 0), 0u);
}

// Every option with a value takes it as "--name VALUE" and as "--name=VALUE",
// names a bad one alike either way, and says so when it is missing.
TEST_F(StressProgram, OptionValueSpellings) {
    const struct {
        std::string Option, Value, Want;
    } cases[] = {
        {"--format", "xml", "expected text, json or csv"},
        {"--input", "csv", "expected " + conversion::InputLayoutNames()},
        {"--columns", "dip=2", "--columns needs strike=N"},
        {"--planes", "", "expected given or instability"},
        {"--friction", "0.4:x", "expected a number or LOW:HIGH:STEP"},
        {"--iterations", "0", "expected a whole number of at least 1"},
        {"--noise", "-1", "expected a whole number of at least 0"},
        {"--noise-degrees", "x", "expected a number"},
        {"--bootstrap", "1.5", "expected a whole number of at least 0"},
        {"--flip", "+1", "expected a number"},
        {"--confidence", "--seed", "expected a number"},
        {"--seed", "-1", "expected a whole number of at least 0"},
        {"--threads", "0", "expected a whole number of at least 1"},
        {"--group-by", "", "expected a column name"},
        {"--cells", "1", "expected two sizes above 0 in degrees, LON,LAT"},
        {"--min-per-cell", "0", "expected a whole number of at least 1"},
        {"--plot-kind", "x", "expected stress, mohr or ratio"},
        {"--size", "99", "expected pixels from 100 to 10000"},
    };
    // The same help hint ends every usage error, whatever the option.
    const std::string tail = "\nTry 'pelvaro-stress --help' for more information.\n";
    for (const auto& c : cases) {
        const TStressRun apart = Run({"a", c.Option, c.Value});
        // The "=" spelling must give exactly the same error text as the spelling with the value as
        // a separate argument.
        const TStressRun joined = Run({"a", c.Option + "=" + c.Value});
        EXPECT_EQ(apart.Status, 2) << c.Option;
        EXPECT_EQ(apart.Errors, "pelvaro-stress: invalid value '" + c.Value + "' for option '" + c.Option + "': " +
                                    c.Want + tail);
        EXPECT_EQ(joined.Status, 2) << c.Option;
        EXPECT_EQ(joined.Errors, apart.Errors);
    }
    for (const std::string option : {"-o", "--output", "--format", "--input", "--columns", "--planes", "--friction",
                                     "--iterations", "--noise", "--noise-degrees", "--bootstrap", "--flip",
                                     "--confidence", "--seed", "--threads", "--mechanisms", "--realizations",
                                     "--group-by", "--cells", "--min-per-cell", "--plot-kind", "--size"}) {
        // Each option is the last argument here, so its value is missing.
        EXPECT_EQ(Run({"a", option}).Errors, "pelvaro-stress: option '" + option + "' needs a value" + tail);
    }
    // Flags take no value: "--flag=1" is not split but refused whole as an unknown option.
    for (const std::string flag : {"--header", "--help", "--version"}) {
        EXPECT_EQ(Run({"a", flag + "=1"}).Errors, "pelvaro-stress: unknown option '" + flag + "=1'" + tail);
    }
    // "-o" takes its value in the same argument only after '='.
    EXPECT_EQ(Run({"a", "-oreport.txt"}).Errors, "pelvaro-stress: unknown option '-oreport.txt'" + tail);
    // "-o=" followed by a path is accepted and must write the same report as --output with its
    // value apart.
    ASSERT_EQ(Run({kStressExample, "--columns", "strike=1,dip=2,rake=3", "--noise", "0", "-o=" + Path("equals.txt").string()}).Status, 0);
    ASSERT_EQ(Run({kStressExample, "--columns", "strike=1,dip=2,rake=3", "--noise", "0", "--output", Path("apart.txt")}).Status, 0);
    // This check stops the equality below from passing merely because both reads came back empty.
    EXPECT_NE(ReadFile(Path("equals.txt")), "");
    EXPECT_EQ(ReadFile(Path("equals.txt")), ReadFile(Path("apart.txt")));
}

TEST_F(StressProgram, FailuresWriteNothing) {
    // Every case below must leave this old report untouched.
    WriteFile(Path("report.txt"), "old report\n");
    WriteFile(Path("two.txt"), "10 50 -80\n200 30 90\n");
    std::string alike;
    // Twenty identical mechanisms pass the count check but cannot determine the stress.
    for (int i = 0; i < 20; ++i) alike += "10 50 -80\n";
    WriteFile(Path("alike.txt"), alike);
    WriteFile(Path("bad.txt"), "10 50 -80\n20 x 30\n");
    WriteFile(Path("bad.csv"), "strike,dip,rake\n10,50,-80\n20,abc,30\n");
    // good.csv has a header and columns but no "cluster" column, for the grouping case.
    WriteFile(Path("good.csv"), "strike,dip,rake,lat\n10,50,-80,1\n20,60,30,2\n200,10,90,3\n");
    struct TCase {
        std::vector<std::string> Arguments;
        std::string Text;
    };
    const TCase cases[] = {
        {{Path("two.txt")}, Path("two.txt").string() + ": 2 mechanisms are too few for the inversion (it needs at least 3)"},
        {{Path("alike.txt")}, Path("alike.txt").string() + ": the mechanisms do not determine the stress"},
        {{Path("bad.txt")}, Path("bad.txt").string() + ":2: invalid number 'x'"},
        {{Path("bad.csv"), "--header"}, Path("bad.csv").string() + ":3"},
        {{Path("missing.txt")}, "cannot read '" + Path("missing.txt").string() + "': no such file (error 2)"},
        {{Path("two.txt"), "--group-by", "id"}, "--group-by needs a table with columns"},
        {{Path("good.csv"), "--header", "--group-by", "cluster"}, "no column 'cluster' to group by"},
    };
    for (const TCase& c : cases) {
        std::vector<std::string> a = c.Arguments;
        // Each case also names a report and a mechanisms file, so a failure must leave the old
        // report and create no fits.csv.
        a.insert(a.end(), {"-o", Path("report.txt"), "--mechanisms", Path("fits.csv")});
        const TStressRun r = Run(a);
        EXPECT_EQ(r.Status, 1);
        EXPECT_NE(r.Errors.find(c.Text), std::string::npos) << r.Errors;
        EXPECT_EQ(ReadFile(Path("report.txt")), "old report\n");
        EXPECT_FALSE(fs::exists(Path("fits.csv")));
        EXPECT_EQ(r.Output, "");
    }
    // A report that cannot be written leaves the mechanisms file unwritten too.
    const TStressRun r = Run({kStressExample, "--columns", "strike=1,dip=2,rake=3", "--noise", "0", "--mechanisms", Path("fits.csv"),
                        "-o", Path("no-such-folder/report.txt")});
    EXPECT_EQ(r.Status, 1);
    EXPECT_NE(r.Errors.find("cannot write '" + Path("no-such-folder/report.txt").string() + "'"), std::string::npos)
        << r.Errors;
    EXPECT_FALSE(fs::exists(Path("fits.csv")));
    std::vector<std::string> names;
    // The folder may hold only the files this test wrote plus "stdout", which comes from the runs;
    // no temporary file may remain beside a target.
    for (const auto& entry : fs::directory_iterator(folder_)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"alike.txt", "bad.csv", "bad.txt", "good.csv", "report.txt", "stdout", "two.txt"}));
}

// The same mechanisms through every route of the engine's sources give the
// same report and the same mechanisms file (but for the lines, which the
// NIED data set does not give).
TEST_F(StressProgram, EveryInputRouteGivesTheSameResult) {
    // The same 40 angle triples feed all four text layouts built below.
    const auto angles = testing::StressExampleAngles(40);
    ASSERT_EQ(angles.size(), 40u);
    std::string nied, csv, table, meca;
    csv = "Strike,Dip,Rake\n";
    for (std::size_t i = 0; i < angles.size(); ++i) {
        const auto& a = angles[i];
        // NIED lines are space-separated with CRLF endings, so reading them must also cope with
        // the carriage return.
        nied += a[0] + " " + a[1] + " " + a[2] + "\r\n";
        csv += a[0] + "," + a[1] + "," + a[2] + "\n";
        // The tab table puts an id first, hence id=1 and the angles in columns 2 to 4 in its case
        // below.
        table += "ev" + std::to_string(i) + "\t" + a[0] + "\t" + a[1] + "\t" + a[2] + "\n";
        // The meca lines carry the angles in fields 4 to 6 between fixed position, depth and final
        // values.
        meca += "12.4 50.2 8.5 " + a[0] + " " + a[1] + " " + a[2] + " 3.1\n";
    }
    WriteFile(Path("m.txt"), nied);
    WriteFile(Path("m.csv"), csv);
    WriteFile(Path("m.tab"), table);
    WriteFile(Path("m.meca"), meca);
    struct TCase {
        const char* Name;
        std::vector<std::string> Arguments;
        const std::string* StandardInput;
        // The first record's line in the mechanisms file: a catalogue's
        // records know theirs, the NIED data set leaves it empty.
        const char* Line;
    };
    const std::string txt = Path("m.txt"), header = Path("m.csv");
    const TCase cases[] = {
        {"nied file", {txt}, nullptr, ""},
        {"nied named", {txt, "--input", "nied"}, nullptr, ""},
        {"nied on standard input", {"-"}, &nied, ""},
        {"header", {header, "--header"}, nullptr, "2"},
        {"header on standard input", {"-", "--header"}, &csv, "2"},
        {"columns", {Path("m.tab"), "--columns", "id=1,strike=2,dip=3,rake=4"}, nullptr, "1"},
        {"meca-a", {Path("m.meca"), "--input", "meca-a"}, nullptr, "1"},
        {"meca-a on standard input", {"-", "--input", "meca-a"}, &meca, "1"},
    };
    const std::vector<std::string> settings{"--noise", "10", "--format", "json"};
    std::string report, fits;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        std::vector<std::string> a = c.Arguments;
        a.insert(a.end(), settings.begin(), settings.end());
        a.insert(a.end(), {"--mechanisms", Path("fits.csv")});
        // The mechanisms file is rewritten by each case at the same path, so each read sees only
        // that case's file.
        const TStressRun r = Run(a, c.StandardInput);
        ASSERT_EQ(r.Status, 0) << r.Errors;
        EXPECT_EQ(r.Errors, "");
        const std::string f = ReadFile(Path("fits.csv"));
        // The first data row must begin with ",1," followed by the expected line and a comma. For
        // "2" that is ",1,2,", 4 + 1 characters; for "" it is ",1,,".
        EXPECT_EQ(f.substr(f.find('\n') + 1, 4 + std::strlen(c.Line)), ",1," + std::string(c.Line) + ",") << f;
        // The first case sets the reference. Later cases drop the line field through WithoutLines,
        // so NIED's empty line still compares equal.
        if (report.empty()) {
            report = r.Output;
            fits = WithoutLines(f);
            EXPECT_NE(report.find("\"mechanisms\": 40,"), std::string::npos) << report;
            continue;
        }
        EXPECT_EQ(r.Output, report);
        EXPECT_EQ(WithoutLines(f), fits);
    }
}

// An agency's download is recognised by its content, as by the converter,
// and read with the places of its records; the same file named, compressed
// or on standard input gives the same planes.
TEST_F(StressProgram, AgencyLayoutsByContentOrName) {
    const std::string ndk = kLayoutFixtures + "/multiple.ndk";
    const std::string bytes = ReadFile(ndk);
    const std::vector<std::string> settings{"--planes", "given", "--friction", "0.6", "--noise", "0", "--mechanisms",
                                            Path("fits.csv")};
    std::string first;
    // The same download is read by content, by naming --input ndk, and from standard input.
    for (const std::vector<std::string>& input :
         {std::vector<std::string>{ndk}, {ndk, "--input", "ndk"}, {"-"}}) {
        std::vector<std::string> a = input;
        a.insert(a.end(), settings.begin(), settings.end());
        // Only the "-" case gets the file's bytes as standard input.
        const TStressRun r = Run(a, input[0] == "-" ? &bytes : nullptr);
        ASSERT_EQ(r.Status, 0) << r.Errors;
        EXPECT_NE(r.Output.find("mechanisms        6\n"), std::string::npos) << r.Output;
        const std::string f = ReadFile(Path("fits.csv"));
        if (first.empty()) first = f;
        EXPECT_EQ(f, first);
    }
    // The first nodal plane of each event, at the event's first line (its
    // fifth line lists the planes: 313 38 159 for the first).
    std::istringstream rows(first);
    std::string row;
    std::getline(rows, row);
    std::getline(rows, row);
    EXPECT_EQ(row.rfind(",1,1,313,38,159,given,", 0), 0u) << row;
    std::getline(rows, row);
    EXPECT_EQ(row.rfind(",2,6,", 0), 0u) << row;

    // The layouts' own options: the ISC bulletin's three solutions, of which
    // one is the GCMT's.
    const std::string bulletin = kLayoutFixtures + "/isc.csv";
    const TStressRun all = Run({bulletin, "--noise", "0"});
    EXPECT_EQ(all.Status, 0) << all.Errors;
    EXPECT_NE(all.Output.find("mechanisms        3\n"), std::string::npos) << all.Output;
    // --author GCMT keeps one of the bulletin's three solutions, which is too few for the
    // inversion, so the run fails with status 1.
    const TStressRun one = Run({bulletin, "--author", "GCMT", "--noise", "0"});
    EXPECT_EQ(one.Status, 1);
    EXPECT_NE(one.Errors.find("1 mechanism is too few"), std::string::npos) << one.Errors;

    // A layout named that the file is not: no mechanism in it, in the
    // converter's words.
    WriteFile(Path("two.txt"), "10 50 -80\n200 30 90\n");
    const TStressRun isc = Run({Path("two.txt"), "--input", "isc"});
    EXPECT_EQ(isc.Status, 1);
    const std::string convert = Convert({Path("two.txt"), "--input", "isc"}).Errors;
    ASSERT_EQ(convert.rfind("pelvaro-convert: ", 0), 0u) << convert;
    // `substr(17)` drops "pelvaro-convert: ", which is 17 characters, so the rest of both messages
    // must match exactly.
    EXPECT_EQ(isc.Errors, "pelvaro-stress: " + convert.substr(17));
}

// Bad input is refused with the converter's own message, naming the place
// (line, column, event) as the converter does, since the same sources read it.
TEST_F(StressProgram, BadInputNamesThePlaceAsTheConverterDoes) {
    WriteFile(Path("word.txt"), "10 50 -80\n20 x 30\n");
    WriteFile(Path("large.txt"), "10 50 -80\n20 1e39 30\n");
    WriteFile(Path("cell.csv"), "strike,dip,rake\n10,50,-80\n20,abc,30\n");
    WriteFile(Path("noangles.csv"), "lat,lon\n1,2\n");
    WriteFile(Path("meca.txt"), "1 2 3 10 50\n");
    // The first event's second strike spoilt.
    std::string ndk = ReadFile(kLayoutFixtures + "/multiple.ndk");
    // The asserted find guards the replace below against an npos position.
    ASSERT_NE(ndk.find(" 159  60 77"), std::string::npos);
    // Eleven characters are swapped for eleven, so the file keeps its layout and only the second
    // strike becomes "x6".
    WriteFile(Path("bad.ndk"), ndk.replace(ndk.find(" 159  60 77"), 11, " 159  x6 77"));
    struct TCase {
        std::vector<std::string> Arguments;
        std::string Text;  // a part of the message
    };
    const TCase cases[] = {
        {{Path("word.txt")}, Path("word.txt").string() + ":2: invalid number 'x'"},
        {{Path("large.txt")}, Path("large.txt").string() + ":2: number '1e39' is too large for single precision"},
        {{Path("cell.csv"), "--header"}, Path("cell.csv").string() + ":3"},
        {{Path("noangles.csv"), "--header"}, Path("noangles.csv").string()},
        {{Path("meca.txt"), "--input", "meca-a"}, Path("meca.txt").string() + ":1"},
        {{Path("bad.ndk")}, Path("bad.ndk").string() + ":5: event C201303010329A: strike 2: 'x6'"},
        {{Path("missing.txt")}, "cannot read '" + Path("missing.txt").string() + "': no such file (error 2)"},
        {{Path("missing.csv"), "--header"}, "cannot read '" + Path("missing.csv").string() + "': no such file (error 2)"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Text);
        const TStressRun stress = Run(c.Arguments);
        const TStressRun convert = Convert(c.Arguments);
        EXPECT_EQ(stress.Status, 1);
        EXPECT_EQ(convert.Status, 1);
        EXPECT_NE(stress.Errors.find(c.Text), std::string::npos) << stress.Errors;
        ASSERT_EQ(convert.Errors.rfind("pelvaro-convert: ", 0), 0u) << convert.Errors;
        // Apart from the program name, the stress program's error must equal the converter's,
        // character for character.
        EXPECT_EQ(stress.Errors, "pelvaro-stress: " + convert.Errors.substr(17));
        EXPECT_EQ(stress.Output, "");
    }
}

// One file named as two outputs, or as the input (also through ./, a link or
// another name), is a usage error that writes nothing.
TEST_F(StressProgram, OneFileNamedTwiceOrTheInputIsRefused) {
    WriteFile(Path("in.txt"), "10 50 -80\n200 30 90\n40 70 30\n120 80 -20\n");
    const std::string in = Path("in.txt"), folder = folder_.string();
    // other.txt is a hard link to the input, and link.csv is a relative symlink to r.csv, which
    // does not exist yet. Identity must be judged through links and for files not yet written.
    fs::create_hard_link(in, Path("other.txt"));
    fs::create_symlink("r.csv", Path("link.csv"));
    struct TCase {
        std::vector<std::string> Arguments;
        std::string Text;
    };
    const TCase cases[] = {
        {{in, "-o", in}, "the output and the input are the same file"},
        {{in, "--mechanisms", Path("other.txt")}, "the mechanisms file and the input are the same file"},
        {{in, "--realizations", folder + "/./r.csv", "-o", Path("r.csv")}, "the realizations file and the output are the same file"},
        {{in, "--mechanisms", Path("link.csv"), "--realizations", Path("r.csv")},
         "the mechanisms file and the realizations file are the same file"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Text);
        const TStressRun r = Run(c.Arguments);
        EXPECT_EQ(r.Status, 2);
        EXPECT_NE(r.Errors.find(c.Text), std::string::npos) << r.Errors;
        EXPECT_NE(r.Errors.find("Try 'pelvaro-stress --help'"), std::string::npos);
    }
    // Refusing every case leaves the input's text as it was and never creates r.csv.
    EXPECT_EQ(ReadFile(in), "10 50 -80\n200 30 90\n40 70 30\n120 80 -20\n");
    EXPECT_FALSE(fs::exists(Path("r.csv")));
}

// A write that fails puts nothing in place: the files beside their targets
// are removed, and a file written in place (it has another name) is not
// touched before the outputs that can fail more easily are written.
TEST_F(StressProgram, FailedWriteLeavesTheOtherFilesAsTheyWere) {
    // Writes to /dev/full fail, so the report is the output that fails here; without that device
    // the test is skipped.
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    WriteFile(Path("fits.csv"), "old fits\n");
    // The hard link gives fits.csv a second name, so it is the file written in place that must not
    // be touched before the report fails.
    fs::create_hard_link(Path("fits.csv"), Path("fits-too.csv"));
    WriteFile(Path("draws.csv"), "old draws\n");
    const TStressRun r = Run({kStressExample, "--columns", "strike=1,dip=2,rake=3", "--noise", "5", "--mechanisms", Path("fits.csv"),
                        "--realizations", Path("draws.csv"), "-o", "/dev/full"});
    EXPECT_EQ(r.Status, 1);
    EXPECT_NE(r.Errors.find("cannot write '/dev/full': "), std::string::npos) << r.Errors;
    EXPECT_EQ(ReadFile(Path("fits.csv")), "old fits\n");
    EXPECT_EQ(ReadFile(Path("draws.csv")), "old draws\n");
    // Only the four names remain: the temporary files written beside fits.csv and draws.csv were
    // removed after the failure.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder_)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"draws.csv", "fits-too.csv", "fits.csv", "stdout"}));
}

}  // namespace
}  // namespace pelvaro
