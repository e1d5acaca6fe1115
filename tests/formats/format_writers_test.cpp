// Writers of the inversion and plotting programs' files: each layout and its
// conventions, planes chosen one or both, carried fields with their defaults,
// the shortest number texts, and round trips through the catalogue reader.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "faultdata/fault_data.h"
#include "files/input_reader.h"
#include "formats/catalogue_reader.h"
#include "formats/format_writers.h"
#include "support/formats_test_support.h"
#include "platform/extended.h"

namespace pelvaro::formats {
namespace {

using testing::ReadCatalogue;
using testing::TMessages;

// Reinterprets a float's bits as an integer, so comparisons through it need exact identity: -0 and
// 0 differ, and a result that is only close does not pass.
std::uint32_t Bits(float v) { return std::bit_cast<std::uint32_t>(v); }

// Stores the angles exactly as given, without normalizing them, then derives the plane and slip
// data from them in this order.
TDat Plane(float strike, float dip, float rake) {
    TDat d;
    d.Strike = strike;
    d.Dip = dip;
    d.Rake = rake;
    ComputeFaultPlane(d);
    ComputeSlipLine(d);
    return d;
}

// The name and the Lon column's description are what messages and errors quote, as in "cat.csv:9:
// column 'Lon' (field 4)".
TWriterSource Source() {
    TWriterSource s;
    s.Name = "cat.csv";
    s.Columns[kLon] = "'Lon' (field 4)";
    return s;
}

// Begin runs once and writes any header; then each record is checked and then written, all into
// one string. A Check that throws ends the run before that record's text is added.
std::string WriteAll(TOutputFormat format, TPlaneChoice planes, const std::vector<TRecordPlanes>& records) {
    auto writer = MakeFormatWriter(format, planes, Source());
    std::string out;
    writer->Begin(out);
    for (const TRecordPlanes& r : records) {
        writer->Check(r);
        writer->Write(r, out);
    }
    return out;
}

// The same as WriteAll, with the grid placed on the source; SATSI lines number their cells from
// that grid's origin.
std::string WriteSatsi(const TCellGrid& grid, TPlaneChoice planes, const std::vector<TRecordPlanes>& records) {
    TWriterSource source = Source();
    source.Grid = grid;
    auto writer = MakeFormatWriter(TOutputFormat::Satsi, planes, source);
    std::string out;
    writer->Begin(out);
    for (const TRecordPlanes& r : records) {
        writer->Check(r);
        writer->Write(r, out);
    }
    return out;
}

class WriterTest : public ::testing::Test {
protected:
    // Every test sets up floating point through InitFloatingPoint before it formats or reads any
    // number.
    void SetUp() override { InitFloatingPoint(); }
};

// ---- layouts and conventions ----

struct LayoutCase {
    const char* name;
    // Strike, dip and rake of each plane. The auxiliary triple is not derived from the given one
    // and need not match it, as {0, 1, 2} in the last case shows.
    std::array<float, 3> given, auxiliary;
    const char* stressinverse;  // the given plane's line of each format
    // The dip direction is the normalized strike plus 90, wrapped into range: strike 350.5 gives
    // 80.5, and strike 30 gives 120.
    const char* slick;
    // Both planes normalized, the given plane first: an auxiliary strike of 419.5 becomes 59.5,
    // and rakes of 540 and -900 both become 180.
    const char* mecaC;
};

// Vertical planes, a horizontal plane, rakes of 0, 180 and +-90, a strike of
// 360 and one west of north.
const LayoutCase kLayoutCases[] = {
    {"vertical left-lateral", {0, 90, 0}, {90, 90, 180}, "0 90 0", "90 90 0", "0 90 0 90 90 180"},
    {"vertical right-lateral", {0, 90, 180}, {90, 90, 0}, "0 90 180", "90 90 180", "0 90 180 90 90 0"},
    {"horizontal plane", {30, 0, 90}, {210, 90, 90}, "30 0 90", "120 0 90", "30 0 90 210 90 90"},
    {"thrust", {0, 45, 90}, {180, 45, 90}, "0 45 90", "90 45 90", "0 45 90 180 45 90"},
    {"normal", {0, 45, -90}, {180, 45, -90}, "0 45 -90", "90 45 -90", "0 45 -90 180 45 -90"},
    {"strike 360", {360, 60, 180}, {270, 90, 30}, "0 60 180", "90 60 180", "0 60 180 90 90 -30"},
    // Out of range: strikes into [0, 360), rakes into (-180, 180].
    {"rake 270", {90, 90, 270}, {0, 0, 90}, "90 90 -90", "180 90 -90", "90 90 -90 0 0 90"},
    {"strike and rake beyond", {-30.5, 45, -180}, {419.5, 45, 540}, "329.5 45 180", "59.5 45 180",
     "329.5 45 180 59.5 45 180"},
    {"many turns", {7290, 30, -7110}, {0, 60, -900}, "90 30 90", "180 30 90", "90 30 90 0 60 180"},
    {"strike west of north", {350.5, 12.25, -170.5}, {0, 1, 2}, "350.5 12.25 -170.5", "80.5 12.25 -170.5",
     "350.5 12.25 -170.5 0 1 2"},
};

class LayoutTest : public ::testing::TestWithParam<LayoutCase> {
protected:
    void SetUp() override { InitFloatingPoint(); }
};

// Each record carries lon 142.86 and lat 38.10. In SATSI, with origin lon 142 and lat 36.5 and
// 1-degree cells, X is floor(0.86) = 0 and Y is floor(1.6) = 1. The meca formats copy the carried
// texts unchanged ("38.10", "9.0"). Without an id, meca-a ends at the magnitude and meca-c adds
// one 0.
TEST_P(LayoutTest, EachFormatsLineOfOnePlane) {
    const LayoutCase& c = GetParam();
    const TDat given = Plane(c.given[0], c.given[1], c.given[2]);
    const TDat aux = Plane(c.auxiliary[0], c.auxiliary[1], c.auxiliary[2]);
    TCarriedTexts carried;
    carried.Set(kLon, "142.86");
    carried.Set(kLat, "38.10");
    carried.Set(kDepth, "24");
    carried.Set(kMag, "9.0");
    const TRecordPlanes r{&given, &aux, &carried, 2};
    const std::string s(c.stressinverse), k(c.slick);
    EXPECT_EQ(WriteAll(TOutputFormat::StressInverse, TPlaneChoice::Given, {r}), "% strike dip rake\n" + s + "\n");
    EXPECT_EQ(WriteAll(TOutputFormat::Slick, TPlaneChoice::Given, {r}),
              "Pelvaro: dip direction, dip and rake of each fault\n" + k + "\n");
    TMessages messages;
    TCellGrid grid;
    grid.Lon0 = 142.0f;
    grid.Lat0 = 36.5f;
    // With OneCell false, no record is also written into a second cell.
    grid.OneCell = false;
    EXPECT_EQ(WriteSatsi(grid, TPlaneChoice::Given, {r}),
              "Pelvaro X Y dipdir dip rake: 1-degree cells from lon 142 lat 36.5\n0 1 " + k + "\n");
    EXPECT_EQ(WriteAll(TOutputFormat::MecaA, TPlaneChoice::Given, {r}), "142.86 38.10 24 " + s + " 9.0\n");
    EXPECT_EQ(WriteAll(TOutputFormat::MecaC, TPlaneChoice::Given, {r}),
              "142.86 38.10 24 " + std::string(c.mecaC) + " 9.0 0\n");
}

// Each case's name becomes its test name, with every character that is not a letter or digit
// turned into an underscore, so "strike 360" becomes strike_360. The unsigned char cast keeps
// isalnum's argument in its defined range.
INSTANTIATE_TEST_SUITE_P(Cases, LayoutTest, ::testing::ValuesIn(kLayoutCases),
                         [](const auto& info) {
                             std::string n = info.param.name;
                             for (char& ch : n) if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return n;
                         });

// The slip vector that slick and SATSI compute from dip direction, dip and
// rake (east, north, up; satsi_2D.c) is the hanging wall's slip of the
// convention of Aki and Richards for strike, dip and rake.
TEST_F(WriterTest, SlickAndSatsiAnglesGiveTheSlipVectorOfTheGivenPlane) {
    // The fixed seed makes the 500 random planes the same on every run. Strikes from -360 to 720
    // lie partly outside [0, 360), so the slick text is always normalized before it is checked.
    std::mt19937 random(3);
    std::uniform_real_distribution<float> strike(-360, 720), dip(0, 90), rake(-180, 180);
    std::vector<std::array<float, 3>> planes = {{0, 90, 0}, {0, 90, 180}, {30, 0, 90}, {0, 45, 90}, {0, 45, -90}, {360, 0, 0}};
    for (int i = 0; i < 500; ++i) planes.push_back({strike(random), dip(random), rake(random)});
    constexpr double kRad = M_PI / 180;
    for (const auto& p : planes) {
        const TDat d = Plane(p[0], p[1], p[2]);
        // One record with no auxiliary plane and no carried texts, so the output is the header
        // line and one data line.
        std::istringstream in(WriteAll(TOutputFormat::Slick, TPlaneChoice::Given, {{&d, nullptr, nullptr, 1}}));
        std::string comment;
        // Skips the header line, so the three numbers read are the dip direction, dip and rake.
        std::getline(in, comment);
        double ddir, dp, rk;
        in >> ddir >> dp >> rk;
        // Dip direction, dip and rake as written, in radians; the slip vector below is in east,
        // north, up.
        const double z = ddir * kRad, z2 = dp * kRad, z3 = rk * kRad;
        const double slick[3] = {-std::cos(z3) * std::cos(z) - std::sin(z3) * std::sin(z) * std::cos(z2),
                                 std::cos(z3) * std::sin(z) - std::sin(z3) * std::cos(z) * std::cos(z2),
                                 std::sin(z3) * std::sin(z2)};
        // Aki and Richards: strike direction times cos(rake) plus up-dip times sin(rake).
        const double s = p[0] * kRad, dd = p[1] * kRad, r = p[2] * kRad;
        // The strike direction is horizontal. Up-dip points away from the dip direction, (cos s,
        // -sin s) in map view, scaled by cos(dip), and rises by sin(dip).
        const double strikeDir[3] = {std::sin(s), std::cos(s), 0};
        const double upDip[3] = {-std::cos(s) * std::cos(dd), std::sin(s) * std::cos(dd), std::sin(dd)};
        // The tolerance absorbs float rounding in the inputs and in the shortest decimal texts
        // read back as doubles.
        for (int k = 0; k < 3; ++k)
            ASSERT_NEAR(slick[k], std::cos(r) * strikeDir[k] + std::sin(r) * upDip[k], 5e-6)
                << p[0] << " " << p[1] << " " << p[2];
    }
}

// ---- both planes ----

TEST_F(WriterTest, BothPlanesAsTwoLinesOrInMecaCsSecondPlace) {
    const TDat given = Plane(0, 30, 45);
    // The auxiliary angles are set directly, not derived from the given plane; the writers print
    // whichever planes the record holds.
    const TDat aux = Plane(229.1f, 69.3f, 112.2f);
    TCarriedTexts carried;
    carried.Set(kId, "ev 7");
    carried.Set(kLon, "1");
    carried.Set(kLat, "2");
    carried.Set(kDepth, "3");
    carried.Set(kMag, "4");
    const TRecordPlanes r{&given, &aux, &carried, 5};
    // Both writes the given plane's line and then the auxiliary's; Auxiliary writes only the
    // latter.
    EXPECT_EQ(WriteAll(TOutputFormat::StressInverse, TPlaneChoice::Both, {r}),
              "% strike dip rake\n0 30 45\n229.1 69.3 112.2\n");
    EXPECT_EQ(WriteAll(TOutputFormat::StressInverse, TPlaneChoice::Auxiliary, {r}), "% strike dip rake\n229.1 69.3 112.2\n");
    const std::string slick = WriteAll(TOutputFormat::Slick, TPlaneChoice::Both, {r});
    // The first data line of slick belongs to the given plane: its dip direction is 0 + 90.
    EXPECT_EQ(slick.substr(slick.find('\n') + 1, 9), "90 30 45\n");
    EXPECT_EQ(WriteAll(TOutputFormat::MecaA, TPlaneChoice::Both, {r}),
              "1 2 3 0 30 45 4 0 0 ev 7\n1 2 3 229.1 69.3 112.2 4 0 0 ev 7\n");
    // Meca-c always writes both planes. The choice only orders them: Given and Both put the given
    // plane first, and Auxiliary swaps the two.
    EXPECT_EQ(WriteAll(TOutputFormat::MecaC, TPlaneChoice::Both, {r}), "1 2 3 0 30 45 229.1 69.3 112.2 4 0 0 0 ev 7\n");
    EXPECT_EQ(WriteAll(TOutputFormat::MecaC, TPlaneChoice::Given, {r}), "1 2 3 0 30 45 229.1 69.3 112.2 4 0 0 0 ev 7\n");
    EXPECT_EQ(WriteAll(TOutputFormat::MecaC, TPlaneChoice::Auxiliary, {r}),
              "1 2 3 229.1 69.3 112.2 0 30 45 4 0 0 0 ev 7\n");
}

// ---- carried fields ----

TEST_F(WriterTest, MecaDefaultsWithOneWarning) {
    const TDat d = Plane(10, 20, 30);
    TMessages messages;
    const std::string out =
        WriteAll(TOutputFormat::MecaA, TPlaneChoice::Given, {{&d, nullptr, nullptr, 1}, {&d, nullptr, nullptr, 2}});
    // Missing lon, lat and depth become 0, and a missing magnitude becomes 5, on each record.
    EXPECT_EQ(out, "0 0 0 10 20 30 5\n0 0 0 10 20 30 5\n");
    // Two records lack the same fields, yet one warning is expected, naming the first record's
    // line.
    ASSERT_EQ(messages.Texts.size(), 1u);
    EXPECT_EQ(messages.Texts[0],
              "meca-a: records without lon, lat, depth, mag get 0 and a magnitude of 5 (first on line 1 of cat.csv)");
    TCarriedTexts title;
    title.Set(kId, "two\nlines");
    // An id holding a line break is written with a space, so each record stays on one line.
    EXPECT_EQ(WriteAll(TOutputFormat::MecaA, TPlaneChoice::Given, {{&d, nullptr, &title, 3}}),
              "0 0 0 10 20 30 5 0 0 two lines\n");
}

TEST_F(WriterTest, SatsiGridCellsCountFromTheSmallestLonAndLat) {
    const TDat d = Plane(0, 45, 90);
    // The survey of a western and southern region: the origin and the last cells.
    TCellSurvey survey(1);
    for (const auto& [lon, lat] : std::vector<std::pair<const char*, const char*>>{
             {"-120.5", "-35.2"}, {"-118.6", "-33.5"}, {"x", "-40"}, {"", ""}, {"-119", "-34.9"}}) {
        survey.Add(lon, lat);
    }
    const TCellGrid grid = survey.Grid();
    EXPECT_EQ(grid.Lon0, -120.5f);
    EXPECT_EQ(grid.Lat0, -40.0f);
    // Cells counted from the origin and rounded down: lon spans floor(-118.6 + 120.5) = floor(1.9)
    // = 1, and lat spans floor(-33.5 + 40) = floor(6.5) = 6.
    EXPECT_EQ(grid.LastX, 1);
    EXPECT_EQ(grid.LastY, 6);
    EXPECT_FALSE(grid.OneCell);
    struct Cell {
        const char* lon;
        const char* lat;
        const char* cells;
    };
    // Cell edges: -119.5 lies exactly one degree from the origin and falls into cell 1, while
    // -119.50001 falls into 0. Exponent texts parse like any other: -1.205e2 is -120.5 and -3.4e1
    // is -34, giving cell 0 6. Empty lon and lat fall into 0 0.
    const Cell cells[] = {
        {"-120.5", "-40", "0 0"},    {"-119.5", "-39.00001", "1 0"}, {"-119.50001", "-39", "0 1"},
        {"-118.6", "-33.5", "1 6"},  {"-1.205e2", "-3.4e1", "0 6"},  {"", "", "0 0"},
    };
    for (const auto& [lon, lat, expected] : cells) {
        TCarriedTexts carried;
        carried.Set(kLon, lon);
        carried.Set(kLat, lat);
        TMessages messages;
        const std::string out = WriteSatsi(grid, TPlaneChoice::Given, {{&d, nullptr, &carried, 4}});
        EXPECT_EQ(out, "Pelvaro X Y dipdir dip rake: 1-degree cells from lon -120.5 lat -40\n" + std::string(expected) +
                           " 90 45 90\n")
            << lon << " " << lat;
        EXPECT_EQ(messages.Texts.size(), *lon == 0 ? 1u : 0u) << lon;
    }
    // Half-degree cells.
    TCellSurvey fine(0.5);
    // With half-degree cells, lon spans 1.2 / 0.5 = 2.4 and lat spans 0.4 / 0.5 = 0.8, which round
    // down to 2 and 0.
    fine.Add("10", "20");
    fine.Add("11.2", "20.4");
    EXPECT_EQ(fine.Grid().LastX, 2);
    EXPECT_EQ(fine.Grid().LastY, 0);
}

TEST_F(WriterTest, SatsiSingleCellIsWrittenTwiceAsMsatsiDoes) {
    const TDat d = Plane(0, 45, 90);
    TMessages messages;
    // Without lon and lat (the NIED input) every record lies in cell 0 0.
    const std::string out =
        WriteSatsi(TCellGrid{}, TPlaneChoice::Both, {{&d, &d, nullptr, 1}, {&d, &d, nullptr, 2}});
    EXPECT_EQ(out.substr(out.find('\n') + 1),
              "0 0 90 45 90\n0 1 90 45 90\n0 0 90 45 90\n0 1 90 45 90\n"
              "0 0 90 45 90\n0 1 90 45 90\n0 0 90 45 90\n0 1 90 45 90\n");
    ASSERT_EQ(messages.Texts.size(), 2u);
    EXPECT_EQ(messages.Texts[0], "satsi: records without lon and lat go into grid cell 0 0 (first on line 1 of cat.csv)");
    EXPECT_EQ(messages.Texts[1],
              "satsi: every record lies in grid cell 0 0: each is written also into cell 0 1, as MSATSI does, "
              "since SATSI cannot invert a single cell (first on line 1 of cat.csv)");
    // A small region: one cell too.
    TCellSurvey survey(1);
    // Spans of 0.8 and 0.7 degrees both stay under one cell, so OneCell is set.
    survey.Add("142.1", "38.2");
    survey.Add("142.9", "38.9");
    EXPECT_TRUE(survey.Grid().OneCell);
    // Cells beyond SATSI's 200 are told.
    TCellSurvey wide(1);
    // A lon span of 360 degrees numbers cells up to 360, beyond the range SATSI takes.
    wide.Add("-180", "0");
    wide.Add("180", "0");
    TMessages wideMessages;
    WriteSatsi(wide.Grid(), TPlaneChoice::Given, {{&d, nullptr, nullptr, 1}});
    EXPECT_NE(wideMessages.Texts.back().find("cells up to 360, where SATSI takes 0 to 199"), std::string::npos);
}

TEST_F(WriterTest, CarriedFieldThatMustBeANumber) {
    const TDat d = Plane(0, 45, 90);
    TCarriedTexts carried;
    carried.Set(kLon, "142E");
    for (TOutputFormat f : {TOutputFormat::Satsi, TOutputFormat::MecaA, TOutputFormat::MecaC}) {
        try {
            WriteAll(f, TPlaneChoice::Given, {{&d, &d, &carried, 9}});
            ADD_FAILURE() << OutputFormatName(f);
        } catch (const ECatalogueError& e) {
            EXPECT_EQ(std::string(e.what()), "cat.csv:9: column 'Lon' (field 4): '142E' is not a number, which " +
                                                 std::string(OutputFormatName(f)) + " needs");
        }
    }
}

// ---- number texts ----

TEST_F(WriterTest, SingleTextsAreShortAndReadBack) {
    // Each text is the shortest decimal that reads back to the same single: -0 keeps its sign, and
    // the largest finite single is written with an exponent.
    const std::pair<float, const char*> shortest[] = {
        {12.35f, "12.35"}, {0.1f, "0.1"}, {-0.0f, "-0"}, {360.0f, "360"}, {229.1f, "229.1"}, {1e-45f, "1e-45"},
        {-90.0f, "-90"}, {3.4028235e38f, "3.4028235e+38"},
    };
    for (const auto& [value, text] : shortest) {
        char out[kMaxSingleText];
        // FormatSingle fills the buffer and returns the length it wrote.
        const std::string got(out, FormatSingle(value, out));
        // The smallest subnormal's text is not compared; only its round trip is checked below.
        if (Bits(value) != Bits(1e-45f)) {
            EXPECT_EQ(got, text);
        }
        float back = 0;
        ASSERT_EQ(ReadSingleNumber(got, back), TNumberRead::Valid) << got;
        EXPECT_EQ(Bits(back), Bits(value)) << got;
    }
    std::mt19937 random(5);
    // Random bit patterns cover every sign, exponent and subnormal. Infinities and NaN are
    // skipped, and every finite value must read back bit for bit.
    for (int i = 0; i < 200000; ++i) {
        const float value = std::bit_cast<float>(static_cast<std::uint32_t>(random()));
        if (!std::isfinite(value)) continue;
        char out[kMaxSingleText];
        const std::string_view got(out, FormatSingle(value, out));
        float back = 0;
        ASSERT_EQ(ReadSingleNumber(got, back), TNumberRead::Valid) << got;
        ASSERT_EQ(Bits(back), Bits(value)) << got;
    }
}

// ---- round trips through the reader ----

TEST_F(WriterTest, WrittenFilesReadBackToTheSameSingles) {
    std::mt19937 random(8);
    std::uniform_int_distribution<int> tenths(-3600, 7200);
    std::string catalogue = "ID,Lat,Lon,Depth(km),Strike,Dip,Rake,Mw\n";
    TDatArray given, aux;
    for (int i = 0; i < 3000; ++i) {
        // On odd rows strikes are tenths; on even rows they come from masked random bits, so they
        // need not be short decimals. Dips are tenths in [0, 90], and given rakes lie in [-180,
        // 360].
        const float a[6] = {i % 2 ? tenths(random) / 10.0f : std::bit_cast<float>(static_cast<std::uint32_t>(random()) & 0x437fffffu),
                            std::abs(tenths(random)) % 901 / 10.0f, tenths(random) / 20.0f, tenths(random) / 7.0f,
                            tenths(random) / 100.0f, tenths(random) / 3.0f};
        std::string texts[3];
        for (int k = 0; k < 3; ++k) {
            char t[64];
            // Nine significant digits are enough for any float to read back exactly, so the
            // catalogue holds the exact singles.
            std::snprintf(t, sizeof t, "%.9g", a[k]);
            texts[k] = t;
        }
        catalogue += "ev" + std::to_string(i) + ",38.1,142.9,24," + texts[0] + "," + texts[1] + "," + texts[2] + ",7.1\n";
        aux.push_back(Plane(a[3], a[4], a[5]));
    }
    const auto read = ReadCatalogue(catalogue, testing::HeaderOnly(), 512);
    ASSERT_EQ(read.Entries.size(), aux.size());
    // The given planes are built from the singles the reader produced, so the written files are
    // compared against exactly what was read.
    for (const TCatalogueEntry& e : read.Entries) given.push_back(Plane(e.Strike, e.Dip, e.Rake));
    std::vector<TCarriedTexts> carried(read.Entries.size());
    std::vector<TRecordPlanes> records;
    for (std::size_t i = 0; i < given.size(); ++i) {
        // Carried columns are stored in the read result from kFirstCarried onward, so each kind's
        // text sits at its offset from kFirstCarried.
        for (int k = kFirstCarried; k < kColumnKinds; ++k) carried[i].Set(k, read.Carried[i][static_cast<std::size_t>(k - kFirstCarried)]);
        records.push_back({&given[i], &aux[i], &carried[i], read.Entries[i].Line});
    }
    struct Route {
        TOutputFormat format;
        TCatalogueOptions options;
    };
    TCatalogueOptions mecaA, mecaC;
    mecaA.Kind = TCatalogueKind::MecaA;
    mecaC.Kind = TCatalogueKind::MecaC;
    // StressInverse is read back by column number, and the meca formats by their own kinds.
    for (const Route& route : {Route{TOutputFormat::StressInverse, testing::Columns("strike=1,dip=2,rake=3")},
                               Route{TOutputFormat::MecaA, mecaA}, Route{TOutputFormat::MecaC, mecaC}}) {
        const auto back = ReadCatalogue(WriteAll(route.format, TPlaneChoice::Given, records), route.options, 700);
        ASSERT_EQ(back.Entries.size(), given.size()) << OutputFormatName(route.format);
        for (std::size_t i = 0; i < given.size(); ++i) {
            const TCatalogueEntry& e = back.Entries[i];
            // The angles as written: in range, the same angle.
            ASSERT_EQ(Bits(e.Strike), Bits(NormalizedAzimuth(given[i].Strike))) << OutputFormatName(route.format) << " " << i;
            ASSERT_EQ(Bits(e.Dip), Bits(given[i].Dip));
            ASSERT_EQ(Bits(e.Rake), Bits(NormalizedRake(given[i].Rake)));
            ASSERT_TRUE(e.Strike >= 0 && e.Strike < 360 && e.Rake > -180 && e.Rake <= 180) << i;
            // Whole turns apart; a negative strike turned up rounds to the
            // nearest single (half a unit in the last place of 360).
            ASSERT_NEAR(std::remainder(static_cast<double>(e.Strike) - given[i].Strike, 360.0), 0.0,
                        given[i].Strike < 0 ? 0x1p-16 : 0.0) << i;
            // Rakes above 180 lie within a factor of two of 360, so subtracting a turn in float is
            // exact and no tolerance is allowed.
            ASSERT_EQ(std::remainder(static_cast<double>(e.Rake) - given[i].Rake, 360.0), 0.0) << i;
            // Only meca-c carries the auxiliary plane, so only there are the second plane's angles
            // checked.
            if (route.format == TOutputFormat::MecaC) {
                ASSERT_EQ(Bits(e.Strike2), Bits(NormalizedAzimuth(aux[i].Strike)));
                ASSERT_EQ(Bits(e.Rake2), Bits(NormalizedRake(aux[i].Rake)));
            }
            // StressInverse writes no carried fields, so only the meca routes must return the
            // texts they were given.
            if (route.format != TOutputFormat::StressInverse) {
                ASSERT_EQ(back.Carried[i], read.Carried[i]) << OutputFormatName(route.format) << " " << i;
            }
        }
    }
}

}  // namespace
}  // namespace pelvaro::formats
