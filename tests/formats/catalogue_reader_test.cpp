// Catalogue reader: the splitting of fields, the columns found by number or
// by name, meca tables, the number rule shared with the input reader, errors
// that name the place, and reading in runs across blocks.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "files/input_reader.h"
#include "formats/catalogue_fields.h"
#include "formats/catalogue_reader.h"
#include "formats/plane_difference.h"
#include "support/formats_test_support.h"
#include "platform/extended.h"

namespace pelvaro::formats {
namespace {

using testing::Columns;
using testing::HeaderOnly;
using testing::ReadCatalogue;
using testing::TMessages;

// Compares exact bit patterns, so values that == treats as equal, such as 0 and -0, still count as
// different.
std::uint32_t Bits(float v) { return std::bit_cast<std::uint32_t>(v); }

class CatalogueTest : public ::testing::Test {
protected:
    void SetUp() override { InitFloatingPoint(); }
};

// The message of the error that reading text fails with.
std::string ErrorOf(const std::string& text, const TCatalogueOptions& options) {
    // Returns "no error" when the read succeeds, so a failed check shows that text. Exceptions of
    // other types pass through.
    try {
        ReadCatalogue(text, options);
    } catch (const ECatalogueError& e) {
        return e.what();
    }
    return "no error";
}

// ---- splitting one record ----

struct SplitCase {
    const char* name;
    std::string record;
    TSeparator separator;
    std::vector<std::string> fields;
};

// Each case gives the separator that DetectSeparator picks from the record alone, and the fields
// expected. Blanks around delimited fields are trimmed, blanks inside quotes are kept, and a
// doubled quote yields one quote. A semicolon decides the separator even when commas are present,
// and in a blank-separated table quotes are plain text.
const SplitCase kSplitCases[] = {
    {"commas", "10,20,30", TSeparator::Comma, {"10", "20", "30"}},
    {"semicolons", "10;20;30", TSeparator::Semicolon, {"10", "20", "30"}},
    {"tabs", "10\t20\t30", TSeparator::Blanks, {"10", "20", "30"}},
    {"mixed blanks", "  10 \t 20\t\t30  \r", TSeparator::Blanks, {"10", "20", "30"}},
    {"blanks around delimited fields", " 10 , 20\t,30 ", TSeparator::Comma, {"10", "20", "30"}},
    {"quoted comma", "\"Tohoku, Japan\",20,30", TSeparator::Comma, {"Tohoku, Japan", "20", "30"}},
    {"doubled quotes", "\"say \"\"hi\"\"\",1", TSeparator::Comma, {"say \"hi\"", "1"}},
    {"quoted line end", "\"two\nlines\",1", TSeparator::Comma, {"two\nlines", "1"}},
    {"quoted blanks kept", "\" a \",1", TSeparator::Comma, {" a ", "1"}},
    {"empty fields", "a,,c,", TSeparator::Comma, {"a", "", "c", ""}},
    {"semicolon wins over a decimal comma", "10,5;20;30", TSeparator::Semicolon, {"10,5", "20", "30"}},
    {"quoted semicolon in a comma table", "\"a;b\",2", TSeparator::Comma, {"a;b", "2"}},
    {"quote inside an unquoted field is text", "ab\"c,2", TSeparator::Comma, {"ab\"c", "2"}},
    {"blank table keeps quotes as text", "\"a b\" 2", TSeparator::Blanks, {"\"a", "b\"", "2"}},
};

class SplitTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitTest, DetectsTheSeparatorAndSplits) {
    const SplitCase& c = GetParam();
    EXPECT_EQ(DetectSeparator(c.record), c.separator);
    std::vector<TField> fields;
    std::string scratch, reason;
    ASSERT_TRUE(SplitFields(c.record, c.separator, fields, scratch, reason)) << reason;
    std::vector<std::string> texts;
    for (const TField& f : fields) texts.emplace_back(f.Text);
    EXPECT_EQ(texts, c.fields);
}

INSTANTIATE_TEST_SUITE_P(Cases, SplitTest, ::testing::ValuesIn(kSplitCases),
                         [](const auto& info) {
                             std::string n = info.param.name;
                             // gtest parameter names may hold only letters, digits and
                             // underscores, so every other byte becomes '_'; "quoted comma"
                             // becomes "quoted_comma".
                             for (char& ch : n) if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return n;
                         });

TEST(SplitFields, RefusesMalformedQuotes) {
    std::vector<TField> fields;
    std::string scratch, reason;
    EXPECT_FALSE(SplitFields("\"open,1", TSeparator::Comma, fields, scratch, reason));
    EXPECT_EQ(reason, "quoted field not closed");
    // A 'b' right after the closing quote is refused; the reason mentions the closing quote.
    EXPECT_FALSE(SplitFields("\"a\"b,1", TSeparator::Comma, fields, scratch, reason));
    EXPECT_NE(reason.find("after the closing quote"), std::string::npos);
}

// ---- header names ----

TEST(HeaderNames, CommonSpellingsUnitsAndCase) {
    // -1 marks a name that is not recognised. Case, a trailing 1, units in parentheses or brackets
    // or after an underscore, and surrounding blanks are all passed over. "strike2" and "dip
    // direction" stay unknown.
    const std::pair<const char*, int> cases[] = {
        {"Strike", kStrike}, {"strike1", kStrike}, {"STRIKE", kStrike}, {"Dip", kDip}, {"dip1", kDip},
        {"Rake", kRake}, {"slip", kRake}, {"Lat", kLat}, {"Latitude", kLat}, {"Lon", kLon}, {"Long", kLon},
        {"Longitude", kLon}, {"Depth(km)", kDepth}, {"Depth [km]", kDepth}, {"Mw", kMag}, {"Mag", kMag},
        {"Magnitude", kMag}, {"ID", kId}, {"Time", kTime}, {"Event(yyyymmddhhmm)", kTime}, {"Origin", kTime},
        {"origin_time", kTime}, {" Lat (deg) ", kLat}, {"Depth_km", kDepth},
        {"VR(%)", -1}, {"#", -1}, {"Stations", -1}, {"strike2", -1}, {"dip direction", -1}, {"", -1},
    };
    for (const auto& [name, kind] : cases) EXPECT_EQ(HeaderNameKind(name), kind) << name;
}

TEST(ColumnsOption, ParsesAndRefuses) {
    TColumnLayout layout;
    // An empty string means the list was accepted.
    EXPECT_EQ(ParseColumnsOption("strike=6,dip=7,rake=8,lat=3,lon=4,id=1", layout), "");
    // The option counts fields from 1 and the layout from 0: strike=6 is stored as 5, and lat=3 as
    // 2.
    EXPECT_EQ(layout.Field[kStrike], 5);
    EXPECT_EQ(layout.Field[kLat], 2);
    EXPECT_EQ(layout.Name[kDip], "dip (field 7)");
    // Strike, dip and rake are required, field numbers start at 1, and each name and each field
    // may appear only once.
    const std::pair<const char*, const char*> bad[] = {
        {"strike=1,dip=2", "--columns needs rake=N"},
        {"strike=1,dip=2,rake=0", "field number of 'rake' must be a whole number from 1"},
        {"strike=1,dip=2,rake=x", "field number of 'rake' must be a whole number from 1"},
        {"strike=1,dip=2,rake=3,depth", "'depth' is not NAME=FIELD"},
        {"strike=1,dip=2,rake=3,azimuth=4", "unknown column name 'azimuth'"},
        {"strike=1,dip=2,rake=3,dip=4", "column 'dip' given twice"},
        {"strike=1,dip=1,rake=3", "field 1 given for both strike and dip"},
    };
    for (const auto& [list, error] : bad) {
        // A new layout for each list, so nothing from an earlier parse carries over.
        TColumnLayout l;
        EXPECT_EQ(ParseColumnsOption(list, l), error) << list;
    }
}

// ---- whole catalogues ----

const char* const kCatalogue =
    "ID,Event(yyyymmddhhmm),Lat,Lon,Depth(km),Strike,Dip,Rake,Mw,VR(%),#,Stations\n"
    "1,201103110546,38.10,142.86,24,193,14,81,9.0,78,12,\"KSN,HRO\"\n"
    "# a comment\n"
    "\n"
    "2,201104071132,38.20,141.92,66,15.5,38,94.25,7.1,80,9,TYM\n";

TEST_F(CatalogueTest, HeaderFindsTheColumnsAndCarriesTheirTexts) {
    const auto back = ReadCatalogue(kCatalogue, HeaderOnly());
    ASSERT_EQ(back.Entries.size(), 2u);
    EXPECT_EQ(back.Entries[0].Strike, 193.0f);
    EXPECT_EQ(back.Entries[1].Rake, 94.25f);
    EXPECT_EQ(back.Entries[1].Line, 5);
    // Carried texts are indexed by kind minus kFirstCarried and keep the written text, for example
    // "38.20" rather than 38.2.
    const auto& c = back.Carried[1];
    EXPECT_EQ(c[kId - kFirstCarried], "2");
    EXPECT_EQ(c[kTime - kFirstCarried], "201104071132");
    EXPECT_EQ(c[kLat - kFirstCarried], "38.20");
    EXPECT_EQ(c[kLon - kFirstCarried], "141.92");
    EXPECT_EQ(c[kDepth - kFirstCarried], "66");
    EXPECT_EQ(c[kMag - kFirstCarried], "7.1");
    EXPECT_EQ(back.Layout.Name[kDepth], "'Depth(km)' (field 5)");
}

TEST_F(CatalogueTest, HeaderRowGivesTheSameValuesAsItsColumnsByNumber) {
    const auto byName = ReadCatalogue(kCatalogue, HeaderOnly());
    // The header row is the first data line; without --header it is data.
    std::string noHeader(kCatalogue);
    // Removes everything up to and including the first '\n', which leaves only data lines.
    noHeader.erase(0, noHeader.find('\n') + 1);
    // Fields 6 to 8 are the columns that the header names Strike, Dip and Rake.
    const auto byNumber = ReadCatalogue(noHeader, Columns("strike=6,dip=7,rake=8"));
    ASSERT_EQ(byName.Entries.size(), byNumber.Entries.size());
    for (std::size_t i = 0; i < byName.Entries.size(); ++i) {
        EXPECT_EQ(Bits(byName.Entries[i].Strike), Bits(byNumber.Entries[i].Strike));
        EXPECT_EQ(Bits(byName.Entries[i].Dip), Bits(byNumber.Entries[i].Dip));
        EXPECT_EQ(Bits(byName.Entries[i].Rake), Bits(byNumber.Entries[i].Rake));
    }
}

TEST_F(CatalogueTest, ExplicitColumnsWinOverTheHeader) {
    const std::string text = "strike,dip,rake,s2,d2,r2\n1,2,3,4,5,6\n";
    // The given field numbers override the header's strike, dip and rake, so strike comes from
    // field 4, the column named s2.
    const auto back = ReadCatalogue(text, Columns("strike=4,dip=5,rake=6", true));
    ASSERT_EQ(back.Entries.size(), 1u);
    EXPECT_EQ(back.Entries[0].Strike, 4.0f);
    EXPECT_EQ(back.Entries[0].Rake, 6.0f);
    // Only the given ones: the header supplies the rest.
    const auto mixed = ReadCatalogue("Lat,strike,dip,rake,x\n9,1,2,3,7\n", Columns("strike=5,dip=3,rake=4", true));
    EXPECT_EQ(mixed.Entries[0].Strike, 7.0f);
    EXPECT_EQ(mixed.Carried[0][kLat - kFirstCarried], "9");
}

TEST_F(CatalogueTest, DuplicateNames) {
    // Two strike columns: which one is meant cannot be guessed.
    EXPECT_EQ(ErrorOf("Strike,strike1,Dip,Rake\n1,2,3,4\n", HeaderOnly()),
              "cat.csv:1: two columns hold the strike: 'Strike' (field 1) and 'strike1' (field 2); choose one with "
              "--columns strike=N");
    // ... unless --columns says it.
    EXPECT_EQ(ReadCatalogue("Strike,strike1,Dip,Rake\n1,2,3,4\n", Columns("strike=2,dip=3,rake=4", true))
                  .Entries[0].Strike, 2.0f);
    // Two latitude columns: the first is carried, with a note.
    TMessages messages;
    // The note reaches messages, which exists before the read. 'Lat' in field 1 is used because it
    // comes first.
    const auto back = ReadCatalogue("Lat,Latitude,strike,dip,rake\n1,2,3,4,5\n", HeaderOnly());
    EXPECT_EQ(back.Carried[0][kLat - kFirstCarried], "1");
    ASSERT_EQ(messages.Texts.size(), 1u);
    EXPECT_EQ(messages.Texts[0],
              "cat.csv:1: column 'Latitude' (field 2) not used: the lat is taken from 'Lat' (field 1)");
}

struct ErrorCase {
    const char* name;
    std::string text;
    TCatalogueOptions options;
    std::string error;
};

const ErrorCase kErrorCases[] = {
    {"header without strike", "ID,Lat,Dip,Rake\n1,2,3,4\n", HeaderOnly(),
     "cat.csv:1: no strike column in the header 'ID,Lat,Dip,Rake'"},
    {"header without any angle", "# made today\nID Lat Lon\n1 2 3\n", HeaderOnly(),
     "cat.csv:2: no strike, dip, rake column in the header 'ID Lat Lon'"},
    {"not a number", "1,2,3\n4,x5,6\n", Columns("strike=1,dip=2,rake=3"),
     "cat.csv:2: column dip (field 2): 'x5' is not a number"},
    {"decimal comma", "10,5;20;30\n", Columns("strike=1,dip=2,rake=3"),
     "cat.csv:1: column strike (field 1): '10,5' is not a number"},
    {"header name in the message", "Strike,Dip,Rake\n1,2,abc\n", HeaderOnly(),
     "cat.csv:2: column 'Rake' (field 3): 'abc' is not a number"},
    {"missing field", "1 2 3 4\n\n5 6\n", Columns("strike=2,dip=3,rake=4"),
     "cat.csv:3: column dip (field 3) missing: the line has 2 fields"},
    {"empty field", "1,2,3\n1,,3\n", Columns("strike=1,dip=2,rake=3"), "cat.csv:2: column dip (field 2) is empty"},
    {"too large", "1e39 2 3\n", Columns("strike=1,dip=2,rake=3"),
     "cat.csv:1: column strike (field 1): '1e39' is too large for single precision"},
    {"line without the separator", "1,2,3\n4 5 6\n", Columns("strike=1,dip=2,rake=3"),
     "cat.csv:2: no ',' between the fields, as on line 1"},
    {"unclosed quote", "1,2,3,4\n\"x,2,3\n4,5,6\n", Columns("strike=2,dip=3,rake=4"),
     "cat.csv:2: quoted field not closed"},
    {"line after a quoted line end", "\"a\nb\",1,2,3\n\"c\",1,2,z\n", Columns("id=1,strike=2,dip=3,rake=4"),
     "cat.csv:3: column rake (field 4): 'z' is not a number"},
};

class CatalogueErrorTest : public ::testing::TestWithParam<ErrorCase> {
protected:
    void SetUp() override { InitFloatingPoint(); }
};

TEST_P(CatalogueErrorTest, NamesFileLineColumnAndText) {
    const ErrorCase& c = GetParam();
    EXPECT_EQ(ErrorOf(c.text, c.options), c.error);
}

INSTANTIATE_TEST_SUITE_P(Cases, CatalogueErrorTest, ::testing::ValuesIn(kErrorCases),
                         [](const auto& info) {
                             std::string n = info.param.name;
                             for (char& ch : n) if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return n;
                         });

TEST_F(CatalogueTest, CommentsBlankLinesByteOrderMarkAndLineEnds) {
    // A byte-order mark, a '%' comment, an indented '#' comment, a line of only a tab and CR, CR
    // LF ends, and a last line without a line end.
    const std::string text = "\xEF\xBB\xBF% STRESSINVERSE style\r\n  # indented comment\r\n\t \r\n10 20 30\r\n%x\n40 50 60";
    const auto back = ReadCatalogue(text, Columns("strike=1,dip=2,rake=3"));
    ASSERT_EQ(back.Entries.size(), 2u);
    EXPECT_EQ(back.Entries[0].Line, 4);
    EXPECT_EQ(back.Entries[1].Line, 6);
    EXPECT_EQ(back.Entries[1].Rake, 60.0f);
}

// ---- the number rule of the input reader ----

TEST_F(CatalogueTest, NumbersGiveTheSinglesOfTheInputReader) {
    // Fixed edge cases: halves near a rounding step, the single-precision maximum, underflow, and
    // digit strings longer than a float can hold.
    std::vector<std::string> texts = {"12.35", "+10", "-2.5", "5.", ".5", "1e1", "1E+02", "25e-1", ".", "e5",
                                      "1e-50", "359.95", "0.05", "-0.05", "89.99999999999999999999",
                                      "3.4028235e38", "1234567890123456789012345", "7e-46", "0.000000000000001"};
    // The fixed seed gives the same 3000 texts on every run. A point goes in only when the
    // position drawn is below the length; about 3 in 10 texts get a minus and 2 in 10 an exponent
    // from -5 to 4.
    std::mt19937 random(11);
    std::uniform_int_distribution<int> digit(0, 9), length(1, 22), where(0, 22);
    for (int i = 0; i < 3000; ++i) {
        std::string t;
        const int n = length(random);
        for (int k = 0; k < n; ++k) t += static_cast<char>('0' + digit(random));
        const int point = where(random);
        if (point < n) t.insert(static_cast<std::size_t>(point), ".");
        if (digit(random) < 3) t = "-" + t;
        if (digit(random) < 2) t += "e" + std::to_string(digit(random) - 5);
        texts.push_back(t);
    }
    std::string nied, csv;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        // The same text becomes the first field of a blank-separated line for the input reader and
        // a quoted CSV field for the catalogue reader.
        nied += texts[i] + " 1 2\n";
        csv += "\"" + texts[i] + "\",1,2\n";
    }
    const std::int32_t count = CountRecordsInText(nied, "n.txt");
    ASSERT_EQ(count, static_cast<std::int32_t>(texts.size()));
    TDatArray data(static_cast<std::size_t>(count) + 1);
    ReadRecordsFromText(nied, "n.txt", count, data);
    const auto back = ReadCatalogue(csv, Columns("strike=1,dip=2,rake=3"), 1000);
    ASSERT_EQ(back.Entries.size(), texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i)
        ASSERT_EQ(Bits(back.Entries[i].Strike), Bits(data[i + 1].Strike)) << texts[i];
}

// ---- meca tables ----

TEST_F(CatalogueTest, MecaA) {
    // The '#' comment and the '>' segment header are skipped; the text after the plot position
    // becomes the title.
    const std::string text =
        "# lon lat dep strike dip rake mag plon plat\n"
        "> a segment header\n"
        "241.459 34.2088 10 112.3 42.2 89.8 6.6 238. 35.0 first event\n";
    TCatalogueOptions options;
    options.Kind = TCatalogueKind::MecaA;
    const auto back = ReadCatalogue(text, options);
    ASSERT_EQ(back.Entries.size(), 1u);
    EXPECT_EQ(back.Entries[0].Strike, 112.3f);
    EXPECT_EQ(back.Entries[0].Rake, 89.8f);
    // A meca-a line lists only one plane.
    EXPECT_FALSE(back.Entries[0].HasSecond);
    EXPECT_EQ(back.Carried[0][kLon - kFirstCarried], "241.459");
    EXPECT_EQ(back.Carried[0][kDepth - kFirstCarried], "10");
    EXPECT_EQ(back.Carried[0][kMag - kFirstCarried], "6.6");
    EXPECT_EQ(back.Carried[0][kId - kFirstCarried], "first event");
    // Without a plot position the title follows the magnitude.
    const auto titled = ReadCatalogue("1 2 3 10 20 30 5 2011-03-11 M9\n", options);
    EXPECT_EQ(titled.Carried[0][kId - kFirstCarried], "2011-03-11 M9");
    // Six fields are too few, because the magnitude is field 7.
    EXPECT_EQ(ErrorOf("1 2 3 10 20 30\n", options),
              "cat.csv:1: mag missing: the line has 6 fields, a meca-a line at least 7");
    EXPECT_EQ(ErrorOf("1 2 x 10 20 30 5\n", options), "cat.csv:1: column depth (field 3): 'x' is not a number");
}

TEST_F(CatalogueTest, MecaC) {
    TCatalogueOptions options;
    options.Kind = TCatalogueKind::MecaC;
    // Each line holds lon, lat and depth, two planes, then mantissa and exponent. The first line
    // then has a plot position of 0 0 and the title Tohoku.
    const auto back = ReadCatalogue(
        "142.86 38.10 24 193 14 81 22 76 92.5 9.0 0 0 0 Tohoku\n"
        "1 2 3 0 30 45 229.1 69.3 112.2 1.0 24\n",
        options);
    ASSERT_EQ(back.Entries.size(), 2u);
    EXPECT_TRUE(back.Entries[0].HasSecond);
    EXPECT_EQ(back.Entries[0].Strike2, 22.0f);
    EXPECT_EQ(back.Entries[0].Rake2, 92.5f);
    // Exponent 0: the mantissa is the magnitude.
    EXPECT_EQ(back.Carried[0][kMag - kFirstCarried], "9.0");
    EXPECT_EQ(back.Carried[0][kId - kFirstCarried], "Tohoku");
    // 1.0e24 dyne-cm: (24 - 16.1) * 2 / 3.
    EXPECT_EQ(back.Carried[1][kMag - kFirstCarried], "5.27");
    // Absurd exponents give long magnitude texts, whole and unbroken.
    for (const char* exponent : {"1.5e28", "1.6e29", "3e38"}) {
        const auto huge = ReadCatalogue(std::string("1 2 3 0 30 45 229.1 69.3 112.2 1.0 ") + exponent + "\n", options);
        char expected[400];
        std::snprintf(expected, sizeof expected, "%.2f",
                      (std::trunc(static_cast<double>(std::stof(exponent))) - 16.1) * 2.0 / 3.0);
        EXPECT_EQ(huge.Carried[0][kMag - kFirstCarried], expected) << exponent;
    }
    // Ten fields are one short of the exponent in field 11.
    EXPECT_EQ(ErrorOf("1 2 3 0 30 45 229 69 112 1.0\n", options),
              "cat.csv:1: mantissa and exponent missing: the line has 10 fields, a meca-c line at least 11");
}

// The distance that tells a listed second plane from the auxiliary plane.
TEST(PlaneDifference, SameSlipInOtherWordsIsNoDifference) {
    struct Case {
        double a[3], b[3], degrees;
    };
    const Case cases[] = {
        {{0, 90, 0}, {0, 90, 180}, 180},      // the same plane, slip reversed
        {{0, 90, 0}, {180, 90, 0}, 0},        // the other side of a vertical plane
        {{0, 90, 30}, {180, 90, -30}, 0},     // the same vertical plane and slip
        {{10, 40, 50}, {370, 40, 50}, 0},     // strike 360 apart
        {{10, 40, 50}, {10, 40, 410}, 0},
        {{0, 30, 45}, {0, 30, 46.5}, 1.5},    // rake 1.5 off
        {{0, 30, 45}, {0, 31, 45}, 1},        // dip 1 off moves the normal by 1
    };
    // Each case must match its angle to within 1e-5 degrees.
    for (const Case& c : cases)
        EXPECT_NEAR(PlaneDifferenceDegrees(c.a[0], c.a[1], c.a[2], c.b[0], c.b[1], c.b[2]), c.degrees, 1e-5);
}

// ---- runs and blocks ----

TEST_F(CatalogueTest, RunsAcrossBlocksKeepEveryRecordAndText) {
    // Records and quoted line ends straddle the reader's 256 KiB blocks.
    std::string text = "id,strike,dip,rake\n";
    // Every seventh id is quoted and holds a line end, so that record spans two lines.
    const int n = 40000;
    for (int i = 0; i < n; ++i) {
        text += (i % 7 == 0 ? "\"event\n" + std::to_string(i) + "\"" : "ev" + std::to_string(i)) + "," +
                std::to_string(i % 360) + "," + std::to_string(i % 90) + ".5,-" + std::to_string(i % 180) + "\n";
    }
    const auto back = ReadCatalogue(text, HeaderOnly(), 4096);
    ASSERT_EQ(back.Entries.size(), static_cast<std::size_t>(n));
    long long line = 2;
    for (int i = 0; i < n; ++i) {
        const std::string id = i % 7 == 0 ? "event\n" + std::to_string(i) : "ev" + std::to_string(i);
        // The id text keeps its inner line end but loses its quotes.
        ASSERT_EQ(back.Carried[static_cast<std::size_t>(i)][0], id);
        ASSERT_EQ(back.Entries[static_cast<std::size_t>(i)].Line, line);
        ASSERT_EQ(back.Entries[static_cast<std::size_t>(i)].Dip, static_cast<float>(i % 90) + 0.5f);
        line += i % 7 == 0 ? 2 : 1;
    }
}

// Bytes in blocks of the given sizes (the last repeated), as a pipe may give them.
class TSplitBlocks final : public TByteSource {
public:
    TSplitBlocks(std::string text, std::vector<std::size_t> sizes) : text_(std::move(text)), sizes_(std::move(sizes)) {}
    std::string_view NextBlock(int& errorCode) override {
        // A block never reports a read error.
        errorCode = 0;
        // The size index stops at the last entry, so the last size repeats, and n never exceeds
        // the bytes left, so once the text is used up every block is empty. With sizes {3, 2} on 8
        // bytes the blocks are 3, 2, 2, 1 and then 0 bytes.
        const std::size_t n = std::min(sizes_[std::min(next_++, sizes_.size() - 1)], text_.size() - at_);
        const std::string_view block = std::string_view(text_).substr(at_, n);
        at_ += n;
        return block;
    }

private:
    std::string text_;
    std::vector<std::size_t> sizes_;
    std::size_t at_ = 0, next_ = 0;
};

std::vector<TCatalogueEntry> ReadSplit(const std::string& text, std::vector<std::size_t> sizes,
                                       const TCatalogueOptions& options) {
    TSplitBlocks blocks(text, std::move(sizes));
    TCatalogueReader reader(blocks, "cat.csv", options);
    TCatalogueRun run;
    std::vector<TCatalogueEntry> entries;
    while (reader.ReadRun(run, 2)) entries.insert(entries.end(), run.Entries.begin(), run.Entries.end());
    return entries;
}

// Line ends of every kind, the end of data at a byte 26, a byte-order mark
// in pieces: the same records and lines wherever the blocks split the bytes.
TEST_F(CatalogueTest, LineEndsEndOfDataAndByteOrderMarkAtEverySplit) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<long long> lines;  // the line of each record
    };
    const Case cases[] = {
        {"LF", "Strike,Dip,Rake\n1,2,3\n4,5,6\n", {2, 3}},
        {"CR LF", "Strike,Dip,Rake\r\n1,2,3\r\n4,5,6\r\n", {2, 3}},
        {"CR alone", "Strike,Dip,Rake\r1,2,3\r\r4,5,6", {2, 4}},
        {"mixed", "Strike,Dip,Rake\r\n1,2,3\r4,5,6\n7,8,9", {2, 3, 4}},
        {"CR in quotes", "id,Strike,Dip,Rake\r\"a\rb\",1,2,3\r\"c\r\n\",4,5,6\r", {2, 4}},
        {"Ctrl-Z", "Strike,Dip,Rake\n1,2,3\n\x1A" "4,5,6\n", {2}},
        {"byte-order mark", "\xEF\xBB\xBFStrike,Dip,Rake\n1,2,3\n", {2}},
        {"quote in a blank table", "Strike Dip Rake \"id\n1 2 3 a;b\n4 5 6 \"c;d\"\n", {2, 3}},
        {"byte-order mark, blank table", "\xEF\xBB\xBF# comment\nStrike Dip Rake\n1 2 3\n", {3}},
    };
    for (const Case& c : cases) {
        // The first block takes every length from 1 to the whole text, and the rest come in blocks
        // of 1, 2 or 7 bytes, so a split can fall at any byte.
        for (std::size_t first = 1; first <= c.text.size(); ++first) {
            for (std::size_t rest : {std::size_t{1}, std::size_t{2}, std::size_t{7}}) {
                std::vector<TCatalogueEntry> entries;
                try {
                    entries = ReadSplit(c.text, {first, rest}, HeaderOnly());
                } catch (const std::exception& e) {
                    // A throw is recorded and the next split is tried, so one failing split does
                    // not hide the others.
                    ADD_FAILURE() << c.name << " split " << first << "/" << rest << ": " << e.what();
                    continue;
                }
                ASSERT_EQ(entries.size(), c.lines.size()) << c.name << " split " << first << "/" << rest;
                for (std::size_t i = 0; i < entries.size(); ++i) {
                    EXPECT_EQ(entries[i].Line, c.lines[i]) << c.name << " " << i;
                    // The strikes of the records are 1, 4 and 7, that is 3i + 1.
                    EXPECT_EQ(entries[i].Strike, static_cast<float>(3 * i + 1)) << c.name;
                }
            }
        }
    }
    // The data end inside a quoted field: that field is not closed.
    EXPECT_EQ(ErrorOf("id,Strike,Dip,Rake\n\"x\",1,2,3\n\"y\x1A\",4,5,6\n", HeaderOnly()),
              "cat.csv:3: quoted field not closed");
    // A million records with CR line ends are a million records.
    std::string mac = "Strike Dip Rake\r";
    for (int i = 0; i < 1000000; ++i) mac += "1 2 3\r";
    // One record per CR, after the header line.
    EXPECT_EQ(ReadCatalogue(mac, HeaderOnly(), 32768).Entries.size(), 1000000u);
}

// Messages quote a long field or header in part, and a NUL does not cut them.
TEST_F(CatalogueTest, MessagesQuoteAtMostAboutEightyBytes) {
    const std::string big(100000, 'x');
    const std::string error = ErrorOf("Strike,Dip,Rake\n1," + big + ",3\n", HeaderOnly());
    // 77 bytes of the field, then its size in bytes.
    EXPECT_EQ(error, "cat.csv:2: column 'Dip' (field 2): '" + std::string(77, 'x') + "... (100000 bytes)' is not a number");
    const std::string header = ErrorOf("Strike,Dip," + big + "\n", HeaderOnly());
    // Only the start of the 100000-byte header is quoted, so the whole message stays under 200
    // bytes.
    EXPECT_LT(header.size(), 200u) << header;
    EXPECT_EQ(header.substr(0, 44), "cat.csv:1: no rake column in the header 'Str");
    // sizeof − 1 drops only the terminator; the NUL inside the field stays and shows up as \x00.
    static constexpr char kWithNul[] = "Strike,Dip,Rake\n1,2,3\0x\n";
    const std::string nul = ErrorOf(std::string(kWithNul, sizeof kWithNul - 1), HeaderOnly());
    EXPECT_EQ(nul, "cat.csv:2: column 'Rake' (field 3): '3\\x00x' is not a number");
    // A header that names the latitude a million times: one note with the count.
    std::string lats = "Strike,Dip,Rake,Lat";
    for (int i = 0; i < 1000000; ++i) lats += ",lat";
    TMessages messages;
    ReadCatalogue(lats + "\n1,2,3,4\n", HeaderOnly());
    // The million further lat columns give one note, with the count of those not named.
    ASSERT_EQ(messages.Texts.size(), 1u);
    EXPECT_EQ(messages.Texts[0], "cat.csv:1: column 'lat' (field 5) not used: the lat is taken from 'Lat' (field 4) "
                                 "(nor 999999 more columns for the lat)");
}

// Any bytes either read or fail with a catalogue error naming a line; never
// anything else (the sanitizer build checks the memory on the way).
TEST_F(CatalogueTest, ArbitraryTextReadsOrFailsCleanly) {
    // Separators, quotes, line ends, comment marks, number bytes, the first byte of a byte-order
    // mark, and NUL.
    const char alphabet[] = {',', ';', '"', '\n', '\r', ' ', '\t', '#', '%', '1', '2', '.', 'e', '-', 'x', '\xEF', '\0'};
    std::mt19937 random(23);
    std::uniform_int_distribution<int> pick(0, sizeof alphabet - 1), length(0, 120);
    // Five option sets; the last two are default options whose Kind is set to a meca table just
    // below.
    std::vector<TCatalogueOptions> options = {Columns("strike=1,dip=2,rake=3,id=4"), HeaderOnly(),
                                              Columns("strike=2,dip=1,rake=3", true), {}, {}};
    options[3].Kind = TCatalogueKind::MecaA;
    options[4].Kind = TCatalogueKind::MecaC;
    int read = 0, failed = 0;
    for (int i = 0; i < 20000; ++i) {
        std::string text;
        const int n = length(random);
        for (int k = 0; k < n; ++k) text += alphabet[pick(random)];
        try {
            // i % 5 cycles through the option sets.
            ReadCatalogue(text, options[static_cast<std::size_t>(i) % options.size()], 2);
            ++read;
        } catch (const ECatalogueError& e) {
            // Only ECatalogueError is caught, so any other exception fails the test, and the error
            // must name a line of at least 1.
            ASSERT_GT(e.Line(), 0) << e.what();
            ++failed;
        }
    }
    // Both counts must be non-zero, so the random texts exercise both outcomes.
    EXPECT_GT(read, 0);
    EXPECT_GT(failed, 0);
}

}  // namespace
}  // namespace pelvaro::formats
