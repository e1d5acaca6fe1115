// pelvaro-convert over the agencies' layouts, in process: each layout read
// from a file and from standard input (by name and recognised by content)
// gives the same output; the listed second plane as the auxiliary plane;
// carried fields into meca and satsi; "no focal mechanisms"; a NIED file
// that looks like nothing else read exactly as before; usage errors.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "converter.h"
#include "support/converter_here.h"
#include "support/temp_folder.h"

namespace pelvaro {
namespace {

namespace fs = std::filesystem;
using testing::TTempFolder;

std::string Fixture(const std::string& name) { return std::string(PELVARO_INPUTS_DATA) + "/" + name; }

class ConverterInputsTest : public ::testing::Test {
protected:
    std::string Path(const std::string& name) const { return (dir_ / name).string(); }

    using TRun = testing::TConverterRun;
    // Runs the converter with standard output into a file; stdinFile, when
    // given, is standard input.
    TRun Run(const std::vector<std::string>& arguments, const std::string& stdinFile = "") const {
        const int input = stdinFile.empty() ? ::open("/dev/null", O_RDONLY) : ::open(stdinFile.c_str(), O_RDONLY);
        TRun r = testing::RunConverterHere(temp_, arguments, input, TConverterTuning{2, 1 << 20});
        ::close(input);
        return r;
    }

    pelvaro::testing::TTempFolder temp_;
    fs::path dir_ = temp_.Root();
};

TEST_F(ConverterInputsTest, EachLayoutFromAFileAndFromStandardInputByNameOrContent) {
    struct TCase {
        const char* File;
        const char* Layout;
        bool Detected;
        const char* FirstLine;  // of --format meca-c --plane both (its start without a line end)
    };
    const std::vector<TCase> cases = {
        {"fnet.txt", "fnet", true, "142.8610 38.1035 23.74 22 63 91 200 27 88 8.7 0 0 0 2011-03-11T05:46:18.12Z\n"},
        {"single.ndk", "ndk", true, "-70.73 -20.46 39.0 49 30 106 211 61 81 5.73 0 0 0 C200604092050A\n"},
        {"multiple.ndk.gz", "ndk", true, "144.22 21.86 152.1 313 38 159 60 77 54 5.47 0 0 0 C201303010329A\n"},
        {"focalmechanism.xml", "quakeml", true, "0 0 0 193 36 112 346 57 75 5.97 0 0 0 smi:ISC/evid=11713537\n"},
        {"from_ndk.xml", "quakeml", true, "-70.73 -20.46 39 49 30 106 211 61 81 5.73 0 0 0 smi:local/ndk/C200604092050A/event\n"},
        {"usgs_detail.geojson", "geojson", true, "-70.24 -20.45 34.6 49 30 106 211 61 81 5.7 0 0 0 layoutC200604092050A\n"},
        {"isc.csv", "isc", true, "-70.7300 -20.4600 39.0 49 30 106 211 61 81 5.7 0 0 0 610296093\n"},
        {"isc_gem.csv", "isc-gem", true, "-70.730 -20.460 39.0 211."},
        // Real downloads (data/README.md).
        {"usgs_us2000ar20.geojson", "geojson", true, "-98.4887 18.5499 48 299.27 43.98 -82.1 108.35 46.55 -97.55 7.1 0 0 0 us2000ar20\n"},
        {"usgs_nc72852151.geojson", "geojson", true, "-125.1806667 40.7821667 26.54 149.1"},
        {"usgs_usp0006dzc.geojson", "geojson", true, "-67.553 -13.841 631.3 312 11 -49 90 81 -97 8.2 0 0 0 usp0006dzc\n"},
        {"usgs_ci3144585.geojson", "geojson", true, "-118.537 34.213 18.202 278 42 65 130 53 111 6.7 0 0 0 ci3144585\n"},
        {"isc_gem_suppl_v7.csv", "isc-gem", true, "-71.400 -32.400 35.0 3 15 117 155 77 83 8.20 0 0 0 16957911\n"},
        {"isc_gem_v105.csv", "isc-gem", true, "145.956 -3.544 24.4 174.08"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.File);
        const std::string file = Fixture(c.File);
        const std::vector<std::string> options = {"--format", "meca-c", "--plane", "both"};
        auto with = [&](std::vector<std::string> head) {
            head.insert(head.end(), options.begin(), options.end());
            return head;
        };
        const TRun named = Run(with({file, "--input", c.Layout}));
        ASSERT_EQ(named.Status, 0) << named.Err;
        const std::string first = c.FirstLine;
        EXPECT_EQ(first.back() == '\n' ? named.Out.substr(0, named.Out.find('\n') + 1) : named.Out.substr(0, first.size()),
                  first);
        const TRun piped = Run(with({"-", "--input", c.Layout}), file);
        EXPECT_EQ(piped.Status, 0) << piped.Err;
        EXPECT_EQ(piped.Out, named.Out);
        if (!c.Detected) continue;
        const TRun detected = Run(with({file}));
        EXPECT_EQ(detected.Status, 0) << detected.Err;
        EXPECT_EQ(detected.Out, named.Out);
        const TRun detectedPiped = Run(with({"-"}), file);
        EXPECT_EQ(detectedPiped.Status, 0) << detectedPiped.Err;
        EXPECT_EQ(detectedPiped.Out, named.Out);
        // Into a file: standard input read once, as it comes, after the
        // bytes taken to recognise it.
        const TRun intoFile = Run(with({"-", "-o", Path("out.txt")}), file);
        EXPECT_EQ(intoFile.Status, 0) << intoFile.Err;
        EXPECT_EQ(TTempFolder::Read(Path("out.txt")), named.Out);
    }
}

TEST_F(ConverterInputsTest, StandardInputLongerThanTheBytesTakenToRecogniseIt) {
    // Forty copies of multiple.ndk (96 kB): records straddle the first 8192
    // bytes, which detection takes from standard input before the reader.
    const std::string one = TTempFolder::Read(Fixture("multiple.ndk"));
    std::string many;
    for (int i = 0; i < 40; ++i) many += one;
    const std::string file = Path("many.ndk");
    std::ofstream(file, std::ios::binary) << many;
    const TRun named = Run({file, "--format", "csv"});
    ASSERT_EQ(named.Status, 0) << named.Err;
    EXPECT_EQ(std::count(named.Out.begin(), named.Out.end(), '\n'), 1 + 40 * 6);
    const TRun piped = Run({"-", "--format", "csv"}, file);
    EXPECT_EQ(piped.Out, named.Out);
    const TRun intoFile = Run({"-", "--format", "csv", "-o", Path("many.csv")}, file);
    EXPECT_EQ(intoFile.Status, 0) << intoFile.Err;
    EXPECT_EQ(TTempFolder::Read(Path("many.csv")), named.Out);
}

TEST_F(ConverterInputsTest, MecaMomentTablesOnlyByName) {
    const std::string table = Path("cmt.meca");
    std::ofstream(table) << "-70.73 -20.46 39.0 4.180 -1.700 -2.480 -1.050 -2.410 -2.280 24 C200604092050A\n";
    const TRun named = Run({table, "--input", "meca-m", "--format", "meca-a"});
    ASSERT_EQ(named.Status, 0) << named.Err;
    // The best double couple's first plane, its Mw, the title.
    EXPECT_EQ(named.Out.substr(0, 19), "-70.73 -20.46 39.0 ");
    EXPECT_NE(named.Out.find(" 5.73 0 0 C200604092050A\n"), std::string::npos) << named.Out;
    const TRun piped = Run({"-", "--input", "meca-m", "--format", "meca-a"}, table);
    EXPECT_EQ(piped.Status, 0) << piped.Err;
    EXPECT_EQ(piped.Out, named.Out);
    // Without --input it is a NIED file (its first three numbers), as before.
    const TRun nied = Run({table});
    EXPECT_EQ(nied.Status, 0) << nied.Err;
    const TRun forced = Run({table, "--input", "nied"});
    EXPECT_EQ(nied.Out, forced.Out);
    EXPECT_EQ(nied.Err, forced.Err);
}

TEST_F(ConverterInputsTest, NiedFilesAreReadAsBeforeFromFilesAndStandardInput) {
    for (const std::string text : {"30 60 90\r\n10 20 30 comment\r\n", "1e9 x\n", "", "10 20 30 Search Result\n"}) {
        const std::string file = Path("faults.txt");
        std::ofstream(file, std::ios::binary) << text;
        const TRun detected = Run({file});
        const TRun forced = Run({file, "--input", "nied"});
        EXPECT_EQ(detected.Status, forced.Status) << text;
        EXPECT_EQ(detected.Out, forced.Out) << text;
        EXPECT_EQ(detected.Err, forced.Err) << text;
        const TRun piped = Run({"-"}, file);
        const TRun pipedForced = Run({"-", "--input", "nied"}, file);
        EXPECT_EQ(piped.Status, pipedForced.Status) << text;
        EXPECT_EQ(piped.Out, pipedForced.Out) << text;
        EXPECT_EQ(piped.Err, pipedForced.Err) << text;
    }
}

TEST_F(ConverterInputsTest, ListedSecondPlaneIsTheAuxiliaryPlaneAndOnePlaneGetsTheComputedOne) {
    // ISC: the NEIC row's second plane is 5 degrees off its first's
    // auxiliary plane; the ISC row lists one plane only.
    const TRun r = Run({Fixture("isc.csv"), "--plane", "auxiliary", "--format", "stressinverse"});
    ASSERT_EQ(r.Status, 0) << r.Err;
    std::istringstream lines(r.Out);
    std::vector<std::string> rows;
    for (std::string l; std::getline(lines, l);) {
        if (!l.empty() && l[0] != '%') rows.push_back(l);
    }
    ASSERT_EQ(rows.size(), 3u) << r.Out;
    EXPECT_EQ(rows[0], "211 61 81");
    EXPECT_EQ(rows[1], "46 31 108");
    EXPECT_NE(r.Err.find("isc.csv:6: the second plane 46/31/108 is not the auxiliary plane"), std::string::npos) << r.Err;
    EXPECT_NE(r.Err.find("isc.csv: 1 solution without a focal mechanism skipped"), std::string::npos) << r.Err;
}

TEST_F(ConverterInputsTest, CarriedFieldsFollowTheRecordNumberInCsvAndJsonLines) {
    TRun r = Run({Fixture("fnet.txt"), "--format", "csv"});
    ASSERT_EQ(r.Status, 0) << r.Err;
    const std::string header = r.Out.substr(0, r.Out.find('\n'));
    EXPECT_EQ(header.rfind("record,id,time,lat,lon,depth,mag,mag_type,tensor_dc,tensor_mw,plane,strike,", 0), 0u) << header;
    const std::string row = r.Out.substr(header.size() + 1);
    EXPECT_EQ(row.rfind("1,2011-03-11T05:46:18.12Z,2011-03-11T05:46:18.12Z,38.1035,142.8610,23.74,8.7,Mw,90.3,8.62,given,", 0), 0u) << row;
    // Texts that need quotes or escapes, absent fields; the tensor's %DC and
    // Mw (here also the record's magnitude, which the table lacks).
    const std::string table = Path("cmt.meca");
    std::ofstream(table) << "1 2 3 4.180 -1.700 -2.480 -1.050 -2.410 -2.280 24 Off \"Chile\", 2006\n";
    r = Run({table, "--input", "meca-m", "--format", "csv"});
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_NE(r.Out.find("\n1,\"Off \"\"Chile\"\", 2006\",,2,1,3,5.73,Mw,95.3,5.73,given,"), std::string::npos) << r.Out;
    r = Run({table, "--input", "meca-m", "--format", "jsonl"});
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(r.Out.rfind("{\"record\":1,\"id\":\"Off \\\"Chile\\\", 2006\",\"time\":null,\"lat\":\"2\",\"lon\":\"1\",\"depth\":\"3\",\"mag\":\"5.73\",\"mag_type\":\"Mw\",\"tensor_dc\":\"95.3\",\"tensor_mw\":\"5.73\",\"plane\"", 0), 0u)
        << r.Out;
    EXPECT_EQ(r.Out.substr(r.Out.size() - 2), "}\n");
    r = Run({Fixture("isc.csv"), "--format", "jsonl"});
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(r.Out.rfind("{\"record\":1,\"id\":\"610296093\",\"time\":\"2006-04-09T20:50:51.30Z\",\"lat\":\"-20.4600\","
              "\"lon\":\"-70.7300\",\"depth\":\"39.0\",\"mag\":\"5.7\",\"mag_type\":\"Mw\",\"tensor_dc\":\"95.3\","
              "\"tensor_mw\":\"5.73\",\"plane\"", 0),
              0u)
        << r.Out;
}

TEST_F(ConverterInputsTest, CarriedFieldsIntoSatsi) {
    const TRun r = Run({Fixture("multiple.ndk"), "--format", "satsi"});
    ASSERT_EQ(r.Status, 0) << r.Err;
    // X and Y the 1-degree cells of the centroid's lon and lat (144.22,
    // 21.86) counted from the file's smallest ones (92.28, -22.26).
    EXPECT_EQ(r.Out.substr(r.Out.find('\n') + 1, 6), "51 44 ");
}

TEST_F(ConverterInputsTest, BadInputs) {
    const std::string empty = Path("empty.xml");
    std::ofstream(empty) << "<?xml version=\"1.0\"?>\n<quakeml><eventParameters><event publicID=\"a\"/>"
                            "</eventParameters></quakeml>\n";
    const std::string out = Path("out.kfl");
    std::ofstream(out) << "kept";
    TRun r = Run({empty, "-o", out});
    EXPECT_EQ(r.Status, 1);
    EXPECT_NE(r.Err.find("no focal mechanisms in " + empty), std::string::npos) << r.Err;
    EXPECT_EQ(TTempFolder::Read(out), "kept");
    // A truncated ndk record: the file, the line, the event; nothing written.
    const std::string cut = Path("cut.ndk");
    const std::string ndk = TTempFolder::Read(Fixture("multiple.ndk"));
    std::ofstream(cut) << ndk.substr(0, ndk.rfind('\n', ndk.size() - 2) + 1);
    r = Run({cut, "-o", out});
    EXPECT_EQ(r.Status, 1);
    EXPECT_EQ(r.Err, "pelvaro-convert: " + cut + ":29: event C201303020753A: the event ends after 4 of its 5 lines\n");
    EXPECT_EQ(TTempFolder::Read(out), "kept");
    r = Run({cut, "--input", "ndkx"});
    EXPECT_EQ(r.Status, 2);
    EXPECT_NE(r.Err.find("unknown input 'ndkx' (nied, meca-a, meca-c, fnet, ndk, isc, isc-gem, geojson"), std::string::npos);
}

}  // namespace
}  // namespace pelvaro
