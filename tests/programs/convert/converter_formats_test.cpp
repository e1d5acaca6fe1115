// pelvaro-convert with catalogue inputs and the inversion programs' formats,
// run in process: round trips of every format that an input route reads
// back, header catalogues against their bare columns, meca-c's listed second
// plane, errors and usage.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "converter.h"
#include "support/converter_here.h"
#include "support/temp_folder.h"

namespace pelvaro {
namespace {

namespace fs = std::filesystem;

class ConverterFormatsTest : public ::testing::Test {
protected:
    std::string Path(const std::string& name) const { return (dir_ / name).string(); }
    std::string Write(const std::string& name, const std::string& text) const { return temp_.Write(name, text); }
    static std::string Read(const std::string& path) { return testing::TTempFolder::Read(path); }
    // Runs the converter; returns the exit status, with the messages in err.
    int Run(std::vector<std::string> arguments, std::string& err, int threads = 2, int input = 0) const {
        TConverterTuning tuning;
        tuning.Threads = threads;
        const testing::TConverterRun r = testing::RunConverterHere(temp_, arguments, input, tuning);
        err = r.Err;
        return r.Status;
    }
    // Runs the converter on "-" with text fed to it through a pipe, as from
    // another program.
    int RunFed(const std::string& text, std::vector<std::string> arguments, std::string& err, int threads = 2) const {
        int pipeEnds[2];
        if (::pipe(pipeEnds) != 0) {
            ADD_FAILURE() << "no pipe";
            return -1;
        }
        std::thread feeder([&] {
            for (std::size_t at = 0; at < text.size();) {
                const ssize_t n = ::write(pipeEnds[1], text.data() + at, text.size() - at);
                if (n <= 0) break;
                at += static_cast<std::size_t>(n);
            }
            ::close(pipeEnds[1]);
        });
        const int status = Run(arguments, err, threads, pipeEnds[0]);
        feeder.join();
        ::close(pipeEnds[0]);
        return status;
    }
    // The output of a run that must succeed.
    std::string Convert(std::vector<std::string> arguments) const {
        std::string err;
        arguments.push_back("-o");
        arguments.push_back(Path("out"));
        EXPECT_EQ(Run(arguments, err), 0) << err;
        return Read(Path("out"));
    }

    pelvaro::testing::TTempFolder temp_;
    fs::path dir_ = temp_.Root();
};

// Angles of several kinds: one decimal, many digits, whole numbers, rakes of
// 0, +-90 and 180, vertical and horizontal planes, strikes beyond 360.
std::vector<std::array<std::string, 3>> Angles(int count, bool oneDecimal) {
    std::mt19937 random(17);
    std::uniform_int_distribution<int> tenths(-3600, 7200), kind(0, 9);
    std::vector<std::array<std::string, 3>> angles;
    const char* special[][3] = {{"0", "90", "0"}, {"0", "90", "180"}, {"30", "0", "90"}, {"360", "45", "-90"},
                                {"164", "90", "-32"}, {"0", "30", "45"}, {"10", "90", "90"}};
    for (const auto& s : special) angles.push_back({s[0], s[1], s[2]});
    for (int i = 0; i < count; ++i) {
        std::array<std::string, 3> a;
        for (int k = 0; k < 3; ++k) {
            char text[64];
            const int t = tenths(random);
            if (oneDecimal || kind(random) < 6) {
                std::snprintf(text, sizeof text, "%.1f", (k == 1 ? std::abs(t) % 901 : t) / 10.0);
            } else {
                std::snprintf(text, sizeof text, "%.7g", (k == 1 ? std::abs(t) % 901 : t) / 7.3);
            }
            a[static_cast<std::size_t>(k)] = text;
        }
        angles.push_back(a);
    }
    return angles;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::string Bare(const std::vector<std::array<std::string, 3>>& angles) {
    std::string text;
    for (const auto& a : angles) text += a[0] + " " + a[1] + " " + a[2] + "\n";
    return text;
}

TEST_F(ConverterFormatsTest, HeaderCatalogueConvertsAsItsBareColumns) {
    const auto angles = Angles(3000, false);
    std::string csv = "ID,Event(yyyymmddhhmm),Lat,Lon,Depth(km),Strike,Dip,Rake,Mw,VR(%)\n";
    std::string table = "# id lat strike dip rake\n";
    for (std::size_t i = 0; i < angles.size(); ++i) {
        const auto& a = angles[i];
        csv += "\"ev," + std::to_string(i) + "\",201103110546,38.1,142.9,24," + a[0] + "," + a[1] + "," + a[2] + ",7.1,80\n";
        table += "ev" + std::to_string(i) + "\t38.1  " + a[0] + " " + a[1] + "\t" + a[2] + "\n";
    }
    const std::string bare = Write("bare.txt", Bare(angles));
    for (const char* plane : {"given", "both"}) {
        const std::string expected = Convert({bare, "--plane", plane});
        EXPECT_EQ(Convert({Write("cat.csv", csv), "--header", "--plane", plane}), expected);
        EXPECT_EQ(Convert({Write("cat.txt", table), "--columns", "strike=3,dip=4,rake=5,id=1", "--plane", plane}),
                  expected);
    }
}

TEST_F(ConverterFormatsTest, WrittenFilesReadBackToTheSameKfl) {
    const std::string bare = Write("bare.txt", Bare(Angles(3000, false)));
    const std::string kfl = Convert({bare});
    struct Route {
        const char* format;
        std::vector<std::string> readBack;
    };
    const Route routes[] = {
        {"stressinverse", {"--columns", "strike=1,dip=2,rake=3"}},
        {"meca-a", {"--input", "meca-a"}},
        {"meca-c", {"--input", "meca-c"}},
        {"csv", {"--header"}},
    };
    for (const Route& route : routes) {
        const std::string file = Write(std::string("written.") + route.format, Convert({bare, "--format", route.format}));
        std::vector<std::string> arguments{file};
        arguments.insert(arguments.end(), route.readBack.begin(), route.readBack.end());
        EXPECT_EQ(Convert(arguments), kfl) << route.format;
    }
    // Both planes as two lines per record read back to both KFL lines.
    const std::string bothKfl = Convert({bare, "--plane", "both"});
    for (const Route& route : {routes[1], routes[3]}) {
        const std::string file =
            Write(std::string("both.") + route.format, Convert({bare, "--plane", "both", "--format", route.format}));
        std::vector<std::string> arguments{file};
        arguments.insert(arguments.end(), route.readBack.begin(), route.readBack.end());
        EXPECT_EQ(Convert(arguments), bothKfl) << route.format;
    }
    // meca-c keeps both planes: read back with both, it gives both KFL lines,
    // but that a vertical second plane may be written the other way round
    // (s+180/90/-r, as GMT's meca wants it): the dip direction 180 degrees
    // turned, the same slip line.
    const std::string both = Write("both.meca-c", Convert({bare, "--format", "meca-c"}));
    const std::vector<std::string> got = Lines(Convert({both, "--input", "meca-c", "--plane", "both"}));
    const std::vector<std::string> want = Lines(Convert({bare, "--plane", "both"}));
    ASSERT_EQ(got.size(), want.size());
    int turned = 0;
    for (std::size_t i = 0; i < got.size(); ++i) {
        if (got[i] == want[i]) continue;
        ASSERT_EQ(i % 2, 1u) << got[i];
        double gotFaz, wantFaz;
        char gotRest[64], wantRest[64];
        ASSERT_EQ(std::sscanf(got[i].c_str(), "%lf 90.0 %63[^\r]", &gotFaz, gotRest), 2) << got[i] << " " << want[i];
        ASSERT_EQ(std::sscanf(want[i].c_str(), "%lf 90.0 %63[^\r]", &wantFaz, wantRest), 2) << want[i];
        EXPECT_NEAR(std::fabs(gotFaz - wantFaz), 180.0, 0.051) << got[i] << " " << want[i];
        // The slip line is the same; the sense letter follows the rake.
        EXPECT_EQ(std::string(gotRest).substr(0, 12), std::string(wantRest).substr(0, 12)) << got[i] << " " << want[i];
        ++turned;
    }
    EXPECT_GT(turned, 0);
    // The table has one decimal: angles of one decimal read back exactly.
    const std::string tenths = Write("tenths.txt", Bare(Angles(3000, true)));
    const std::string table = Write("written.tsv", Convert({tenths, "--format", "table"}));
    EXPECT_EQ(Convert({table, "--header", "--columns", "strike=2,dip=3,rake=4"}), Convert({tenths}));
}

TEST_F(ConverterFormatsTest, CarriedFieldsReachTheFormatsThatHaveAPlaceForThem) {
    const std::string file = Write("c.csv",
                                   "Origin;Lat;Lon;Depth (km);strike1;dip1;slip;Magnitude;ID\n"
                                   "2011-03-11;38.1;142.86;24;193;14;81;9.0;\"Tohoku; M9\"\n"
                                   "2011-04-07;38.2;-141.5;66;0;30;45;7.1;\n");
    EXPECT_EQ(Convert({file, "--header", "--format", "meca-a"}),
              "142.86 38.1 24 193 14 81 9.0 0 0 Tohoku; M9\n-141.5 38.2 66 0 30 45 7.1\n");
    EXPECT_EQ(Convert({file, "--header", "--format", "satsi", "--plane", "both"}),
              "Pelvaro X Y dipdir dip rake: 1-degree cells from lon -141.5 lat 38.1\n"
              "284 0 283 14 81\n284 0 112.27075 76.17581 92.233604\n"
              "0 0 90 30 45\n0 0 319.10657 69.29519 112.20766\n");
    EXPECT_EQ(Convert({file, "--header", "--format", "slick"}),
              "Pelvaro: dip direction, dip and rake of each fault\n283 14 81\n90 30 45\n");
}

TEST_F(ConverterFormatsTest, CsvAndJsonlCarryTheCatalogueFieldsAfterTheRecord) {
    const std::string file = Write("c.csv",
                                   "ID;Origin;Lat;Lon;Strike;Dip;Rake;Mw\n"
                                   "\"a,b \"\"q\"\"\";2011-03-11;38.1; 142.86 ;0;30;45;9.0\n"
                                   "ev2;;-3;4;10;20;30;\xE9\xC3\xA9\n");
    const std::string csv = Convert({file, "--header", "--format", "csv"});
    EXPECT_EQ(csv.substr(0, csv.find(",strike")), "record,id,time,lat,lon,mag,plane");
    EXPECT_NE(csv.find("\n1,\"a,b \"\"q\"\"\",2011-03-11,38.1,142.86,9.0,given,0,30,45,90,30,"), std::string::npos) << csv;
    EXPECT_NE(csv.find("\n2,ev2,,-3,4,\xE9\xC3\xA9,given,10,20,30,"), std::string::npos) << csv;
    // Read back by its header, the csv gives the same KFL and keeps the fields.
    const std::string back = Write("back.csv", csv);
    EXPECT_EQ(Convert({back, "--header"}), Convert({file, "--header"}));
    EXPECT_EQ(Convert({back, "--header", "--format", "csv"}), csv);
    const std::string jsonl = Convert({file, "--header", "--format", "jsonl", "--plane", "both"});
    EXPECT_NE(jsonl.find("{\"record\":1,\"id\":\"a,b \\\"q\\\"\",\"time\":\"2011-03-11\",\"lat\":\"38.1\","
                         "\"lon\":\"142.86\",\"mag\":\"9.0\",\"plane\":\"auxiliary\",\"strike\":229.1066,"),
              std::string::npos) << jsonl;
    // A field with no value is null; a byte that is not UTF-8 its Latin-1 character.
    EXPECT_NE(jsonl.find("{\"record\":2,\"id\":\"ev2\",\"time\":null,\"lat\":\"-3\",\"lon\":\"4\","
                         "\"mag\":\"\\u00e9\xC3\xA9\",\"plane\":\"given\""),
              std::string::npos) << jsonl;
    // meca tables carry their title as the id and their magnitude.
    const std::string meca = Write("m.txt", "1 2 3 0 30 45 229.1 69.3 112.2 1 24 0 0 T1\n");
    const std::string mecaCsv = Convert({meca, "--input", "meca-c", "--format", "csv"});
    EXPECT_EQ(mecaCsv.substr(0, mecaCsv.find(",strike")), "record,id,lat,lon,depth,mag,plane");
    EXPECT_EQ(mecaCsv.substr(mecaCsv.find('\n') + 1, 27), "1,T1,2,1,3,5.27,given,0,30,");
    // Without carried fields the columns are those of the NIED input.
    const std::string bare = Write("b.csv", "Strike,Dip,Rake\n0,30,45\n");
    EXPECT_EQ(Convert({bare, "--header", "--format", "csv"}), Convert({Write("b.txt", "0 30 45\n"), "--format", "csv"}));
}

// A failure of the passes and their "Zero divide" warnings name the record's
// line (and a catalogue's column) on every route, format and plane choice,
// on one thread and on several; of two failures, the first in record order.
TEST_F(ConverterFormatsTest, PassFailuresAndWarningsNameTheirPlace) {
    std::string nied, csv = "ID,Strike,Dip,Rake\n";
    const int records = 20000;
    for (int i = 1; i <= records; ++i) {
        const bool warn = i == 7 || i == 15001;
        const bool fail = i == 12000 || i == 15003;
        const std::string angles = fail ? "1e30 20 30" : warn ? "0 1e21 1e21" : std::to_string(i % 360) + " 45 90";
        nied += angles + (i == 100 ? "\n\n" : "\n");  // a blank line after record 100
        std::string fields = angles;
        for (char& c : fields) c = c == ' ' ? ',' : c;
        csv += "ev" + std::to_string(i) + "," + fields + "\n";
    }
    const std::string niedFile = Write("in.txt", nied), csvFile = Write("in.csv", csv);
    for (const int threads : {1, 4}) {
        for (const char* format : {"kfl", "csv", "satsi", "meca-c"}) {
            for (const char* plane : {"given", "auxiliary", "both"}) {
                const std::string what = std::string(format) + " " + plane + " " + std::to_string(threads);
                std::string err;
                EXPECT_EQ(Run({niedFile, "--format", format, "--plane", plane, "-o", Path("out")}, err, threads), 1);
                EXPECT_EQ(err.substr(err.find("pelvaro-convert: " + niedFile + ":")),
                          "pelvaro-convert: " + niedFile + ":12001: invalid floating-point operation in the conversion\n")
                    << what << err;
                EXPECT_EQ(Run({csvFile, "--header", "--format", format, "--plane", plane, "-o", Path("out")}, err,
                              threads),
                          1);
                EXPECT_EQ(err.substr(err.find("pelvaro-convert: " + csvFile + ":")),
                          "pelvaro-convert: " + csvFile +
                              ":12001: column 'Strike' (field 2): invalid floating-point operation in the conversion\n")
                    << what << err;
            }
        }
        // Without the failures only the warnings, in record order.
        std::string err;
        const std::string good = Write("good.txt", nied.substr(0, nied.find("1e30")));
        EXPECT_EQ(Run({good, "-o", Path("out")}, err, threads), 0);
        EXPECT_EQ(err, "pelvaro-convert: warning: " + good + ":7: Zero divide\n");
        // Warnings of the slip pass in record order, from several parts.
        std::string lateText = nied.substr(0, nied.find("1e30")) + "0 1e21 1e21\n";
        for (int i = 0; i < 10000; ++i) lateText += "5 45 90\n";
        const std::string late = Write("late.txt", lateText);
        EXPECT_EQ(Run({late, "-o", Path("out")}, err, threads), 0);
        EXPECT_EQ(err, "pelvaro-convert: warning: " + late + ":7: Zero divide\n" + "pelvaro-convert: warning: " + late +
                           ":12001: Zero divide\n")
            << threads;
        // The fault-plane pass fails before the slip pass could warn.
        EXPECT_EQ(Run({niedFile, "-o", Path("out")}, err, threads), 1);
        EXPECT_EQ(err, "pelvaro-convert: " + niedFile + ":12001: invalid floating-point operation in the conversion\n");
        const std::string goodCsv = Write("good.csv", csv.substr(0, csv.find("ev12000")));
        EXPECT_EQ(Run({goodCsv, "--header", "--format", "jsonl", "-o", Path("out")}, err, threads), 0);
        EXPECT_EQ(err, "pelvaro-convert: warning: " + goodCsv + ":8: column 'Dip' (field 3): Zero divide\n");
    }
    // Standard input: the lines found in the text kept from the pipe.
    std::string err;
    EXPECT_EQ(RunFed(nied, {"-", "--format", "csv"}, err, 4), 1);
    EXPECT_EQ(err, "pelvaro-convert: standard input:12001: invalid floating-point operation in the conversion\n");
    // meca-c's listed second plane names its own column.
    const std::string meca = Write("m.txt", "1 2 3 0 30 45 229.1 69.3 112.2 5 0\n1 2 3 0 30 45 1e30 60 20 5 0\n");
    EXPECT_EQ(Run({meca, "--input", "meca-c", "--plane", "auxiliary", "-o", Path("out")}, err), 1);
    EXPECT_NE(err.find(meca + ":2: column strike2 (field 7): invalid floating-point operation in the conversion\n"),
              std::string::npos) << err;
}

TEST_F(ConverterFormatsTest, SatsiGridFromTheWholeInput) {
    // Western and southern coordinates, the smallest of them in the last run
    // of records: the cells count from there, on every kind of input.
    std::string csv = "lon,lat,strike,dip,rake\n";
    for (int i = 0; i < 40000; ++i) csv += "-118.7,-33.5,10,50,80\n";
    csv += "-120.5,-35.2,0,45,90\n";
    const std::string file = Write("w.csv", csv);
    const std::string out = Convert({file, "--header", "--format", "satsi"});
    EXPECT_EQ(out.substr(0, out.find('\n') + 1), "Pelvaro X Y dipdir dip rake: 1-degree cells from lon -120.5 lat -35.2\n");
    EXPECT_EQ(out.substr(out.find('\n') + 1, 15), "1 1 100 50 80\n1");
    EXPECT_EQ(out.substr(out.size() - 14), "\n0 0 90 45 90\n");
    std::string err;
    EXPECT_EQ(RunFed(csv, {"-", "--header", "--format", "satsi", "-o", Path("piped")}, err), 0) << err;
    EXPECT_EQ(Read(Path("piped")), out);
    // Half-degree cells; a bad size is a usage error.
    const std::string half = Convert({file, "--header", "--format", "satsi", "--cell", "0.5"});
    EXPECT_EQ(half.substr(half.find('\n') + 1, 14), "3 3 100 50 80\n");
    EXPECT_EQ(Run({file, "--header", "--format", "satsi", "--cell", "0"}, err), 2);
    // One cell: every record also in cell 0 1, with a warning.
    ASSERT_EQ(Run({Write("one.txt", "0 45 90\n10 50 80\n"), "--format", "satsi", "-o", Path("one")}, err), 0);
    EXPECT_EQ(Read(Path("one")), "Pelvaro X Y dipdir dip rake: 1-degree cells from lon 0 lat 0\n"
                                 "0 0 90 45 90\n0 1 90 45 90\n0 0 100 50 80\n0 1 100 50 80\n");
    EXPECT_NE(err.find("each is written also into cell 0 1"), std::string::npos) << err;
}

TEST_F(ConverterFormatsTest, MecaCListedSecondPlane) {
    // 0/30/45 has the auxiliary plane 229.1/69.3/112.2 (to 0.1 degree); the
    // second record's listed plane is 5 degrees off in rake.
    const std::string file = Write("m.txt",
                                   "1 2 3 0 30 45 229.1 69.3 112.2 5 0\n"
                                   "1 2 3 0 30 45 229.1 69.3 117.2 5 0\n");
    std::string err;
    ASSERT_EQ(Run({file, "--input", "meca-c", "--plane", "auxiliary", "-o", Path("out")}, err), 0) << err;
    EXPECT_EQ(err.find(":1:"), std::string::npos) << err;
    EXPECT_NE(err.find(Path("m.txt") + ":2: the second plane 229.1/69.3/117.2 is not the auxiliary plane"),
              std::string::npos) << err;
    // The listed planes are used as they are.
    EXPECT_EQ(Read(Path("out")), Convert({Write("listed.txt", "229.1 69.3 112.2\n229.1 69.3 117.2\n")}));
    // With the given plane only, the listed plane is not used: no warning.
    ASSERT_EQ(Run({file, "--input", "meca-c", "-o", Path("out")}, err), 0);
    EXPECT_EQ(err, "");
}

TEST_F(ConverterFormatsTest, InvalidFieldWritesNothing) {
    const std::string file = Write("bad.csv", "Strike,Dip,Rake\n10,20,30\n10,2O,30\n");
    std::string err;
    EXPECT_EQ(Run({file, "--header", "-o", Path("out")}, err), 1);
    EXPECT_EQ(err, "pelvaro-convert: " + file + ":3: column 'Dip' (field 2): '2O' is not a number\n");
    EXPECT_FALSE(fs::exists(Path("out")));
    // Standard output too gets nothing.
    EXPECT_EQ(Run({file, "--header"}, err), 1);
    EXPECT_EQ(Read(Path("stdout")), "");
    // Standard input read as a pipe: copied aside for the checking pass,
    // or read as it comes into a file that replaces the target.
    std::string big = "Strike,Dip,Rake\n";
    for (int i = 0; i < 100000; ++i) big += std::to_string(i % 360) + ",45,90\n";
    for (const bool bad : {true, false}) {
        for (const bool toFile : {false, true}) {
            const std::string text = big + (bad ? "1,2,x\n" : "");
            std::vector<std::string> arguments{"-", "--header"};
            if (toFile) arguments.insert(arguments.end(), {"-o", Path("piped")});
            const int status = RunFed(text, arguments, err);
            EXPECT_EQ(status, bad ? 1 : 0) << err;
            const std::string written = toFile ? (fs::exists(Path("piped")) ? Read(Path("piped")) : "") : Read(Path("stdout"));
            if (bad) {
                EXPECT_EQ(written, "");
                EXPECT_EQ(err, "pelvaro-convert: standard input:100002: column 'Rake' (field 3): 'x' is not a number\n");
            } else {
                EXPECT_EQ(written, Convert({Write("big.csv", text), "--header"}));
                EXPECT_EQ(written.size(), 100000u * 28);
            }
        }
    }
    const std::string noStrike = Write("ns.csv", "ID,Dip,Rake\n1,2,3\n");
    EXPECT_EQ(Run({noStrike, "--header"}, err), 1);
    EXPECT_EQ(err, "pelvaro-convert: " + noStrike + ":1: no strike column in the header 'ID,Dip,Rake'\n");
}

TEST_F(ConverterFormatsTest, UsageErrors) {
    const std::string file = Write("f.txt", "1 2 3\n");
    const std::vector<std::vector<std::string>> bad = {
        {file, "--columns", "strike=1,dip=2"},
        {file, "--input", "meca-b"},
        {file, "--input", "meca-a", "--header"},
        {file, "--input", "meca-c", "--columns", "strike=1,dip=2,rake=3"},
        {file, "--format", "fmsi"},
        {file, "--format", "stressinverse", "--plane", "both"},
    };
    for (const auto& arguments : bad) {
        std::string err;
        EXPECT_EQ(Run(arguments, err), 2) << arguments[1] << " " << arguments[2];
    }
}

}  // namespace
}  // namespace pelvaro
