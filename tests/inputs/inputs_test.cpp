// The agencies' layouts over fixtures of real lines (data/README.md names
// their sources): the listed planes and carried fields as the files list
// them, the planes of each listed tensor within 1 degree of the listed ones,
// the traps of ndk, the errors that name the file, line and event, the
// warning that counts skipped events, and the detection of every layout.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "formats/catalogue_fields.h"
#include "formats/plane_difference.h"
#include "inputs/input_layouts.h"
#include "inputs/layout_support.h"
#include "mechanism/moment_tensor.h"
#include "platform/messages.h"
#include "support/formats_test_support.h"

namespace pelvaro::inputs {
namespace {

using formats::TCatalogueEntry;
using formats::TCatalogueRun;
using formats::testing::TMessages;

std::string Fixture(const std::string& name) {
    std::ifstream in(std::string(PELVARO_INPUTS_DATA) + "/" + name, std::ios::binary);
    EXPECT_TRUE(in) << name;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

struct TRecord {
    TCatalogueEntry Entry;
    std::string Id, Time, Lat, Lon, Depth, Mag, MagType, TensorDc, TensorMw;
};

std::vector<TRecord> Read(TInputLayout layout, const std::string& text, const TLayoutOptions& options = {},
                          std::size_t runSize = 2) {
    TTextBytes blocks(text);
    const std::unique_ptr<TRunReader> reader = MakeLayoutReader(layout, blocks, "cat", options);
    TCatalogueRun run;
    std::vector<TRecord> records;
    while (reader->ReadRun(run, runSize)) {
        for (const TCatalogueEntry& e : run.Entries) {
            TRecord& r = records.emplace_back();
            r.Entry = e;
            r.Id = run.Carried(e, formats::kId);
            r.Time = run.Carried(e, formats::kTime);
            r.Lat = run.Carried(e, formats::kLat);
            r.Lon = run.Carried(e, formats::kLon);
            r.Depth = run.Carried(e, formats::kDepth);
            r.Mag = run.Carried(e, formats::kMag);
            r.MagType = run.Carried(e, formats::kMagType);
            r.TensorDc = run.Carried(e, formats::kTensorDc);
            r.TensorMw = run.Carried(e, formats::kTensorMw);
        }
    }
    return records;
}

// The bytes of a text in pieces of a few bytes, as a pipe may give them.
std::vector<TCatalogueEntry> ReadInPieces(TInputLayout layout, const std::string& text, std::size_t size) {
    TTextBytes blocks(text, size);
    const std::unique_ptr<TRunReader> reader = MakeLayoutReader(layout, blocks, "cat", {});
    TCatalogueRun run;
    std::vector<TCatalogueEntry> entries;
    while (reader->ReadRun(run, 1)) entries.insert(entries.end(), run.Entries.begin(), run.Entries.end());
    return entries;
}

std::string ErrorOf(TInputLayout layout, const std::string& text, const TLayoutOptions& options = {}) {
    try {
        Read(layout, text, options);
    } catch (const formats::ECatalogueError& e) {
        return e.what();
    }
    return "(no error)";
}

struct TPlanes {
    float S1, D1, R1, S2, D2, R2;
};

void ExpectPlanes(const TCatalogueEntry& e, const TPlanes& p) {
    EXPECT_EQ(e.Strike, p.S1);
    EXPECT_EQ(e.Dip, p.D1);
    EXPECT_EQ(e.Rake, p.R1);
    ASSERT_TRUE(e.HasSecond);
    EXPECT_EQ(e.Strike2, p.S2);
    EXPECT_EQ(e.Dip2, p.D2);
    EXPECT_EQ(e.Rake2, p.R2);
}

// The best double couple of the record's listed tensor against its listed
// planes, in either order: degrees apart.
double TensorPlanesApart(const TCatalogueEntry& e) {
    const TMomentTensor m{e.Tensor[0], e.Tensor[1], e.Tensor[2], e.Tensor[3], e.Tensor[4], e.Tensor[5]};
    const TDoubleCouple dc = BestDoubleCouple(m);
    auto apart = [](double s, double d, double r, double s2, double d2, double r2) {
        return formats::PlaneDifferenceDegrees(s, d, r, s2, d2, r2);
    };
    const double same = std::max(apart(dc.Strike1, dc.Dip1, dc.Rake1, e.Strike, e.Dip, e.Rake),
                                 apart(dc.Strike2, dc.Dip2, dc.Rake2, e.Strike2, e.Dip2, e.Rake2));
    const double swapped = std::max(apart(dc.Strike1, dc.Dip1, dc.Rake1, e.Strike2, e.Dip2, e.Rake2),
                                    apart(dc.Strike2, dc.Dip2, dc.Rake2, e.Strike, e.Dip, e.Rake));
    return std::min(same, swapped);
}

TEST(FnetLayout, ReadsTheCatalogueDownload) {
    const std::vector<TRecord> r = Read(TInputLayout::Fnet, Fixture("fnet.txt"));
    ASSERT_EQ(r.size(), 1u);
    ExpectPlanes(r[0].Entry, {22, 63, 91, 200, 27, 88});
    EXPECT_EQ(r[0].Time, "2011-03-11T05:46:18.12Z");
    EXPECT_EQ(r[0].Lat, "38.1035");
    EXPECT_EQ(r[0].Lon, "142.8610");
    EXPECT_EQ(r[0].Depth, "23.74");
    EXPECT_EQ(r[0].Mag, "8.7");
    EXPECT_EQ(r[0].MagType, "Mw");
    EXPECT_EQ(r[0].Entry.Line, 18);
    // The tensor in north-east-down components gives the listed planes.
    ASSERT_TRUE(r[0].Entry.HasTensor);
    EXPECT_LT(TensorPlanesApart(r[0].Entry), 1.0);
    EXPECT_FALSE(r[0].Entry.PlanesFromTensor);
}

// Both planes and the carried fields of multiple.ndk, as its lines list them.
TEST(NdkLayout, ReadsEveryEventWithItsListedPlanesAndCentroid) {
    struct TExpected {
        const char* Id;
        const char* Time;
        const char* Lat;
        const char* Lon;
        const char* Depth;
        TPlanes Planes;
        double Moment;  // dyne-cm
    };
    const TExpected expected[] = {
        {"C201303010329A", "2013-03-01T03:29:48.7Z", "21.86", "144.22", "152.1", {313, 38, 159, 60, 77, 54}, 2.052e24},
        {"C201303011253A", "2013-03-01T12:53:58.6Z", "50.70", "157.75", "44.4", {210, 33, 90, 30, 57, 90}, 4.505e25},
        {"C201303011320A", "2013-03-01T13:20:55.2Z", "50.68", "157.90", "41.1", {214, 32, 87, 37, 58, 92}, 0.807e26},
        {"C201303020011A", "2013-03-02T00:11:06.1Z", "5.52", "127.05", "64.6", {152, 52, 52, 23, 52, 127}, 7.140e23},
    };
    const std::vector<TRecord> r = Read(TInputLayout::Ndk, Fixture("multiple.ndk"));
    ASSERT_EQ(r.size(), 6u);
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const TExpected& x = expected[i];
        SCOPED_TRACE(x.Id);
        EXPECT_EQ(r[i].Id, x.Id);
        EXPECT_EQ(r[i].Time, x.Time);
        EXPECT_EQ(r[i].Lat, x.Lat);
        EXPECT_EQ(r[i].Lon, x.Lon);
        EXPECT_EQ(r[i].Depth, x.Depth);
        ExpectPlanes(r[i].Entry, x.Planes);
        char mw[16];
        std::snprintf(mw, sizeof mw, "%.2f", 2.0 / 3.0 * (std::log10(x.Moment) - 16.1));
        EXPECT_EQ(r[i].Mag, mw);
        EXPECT_EQ(r[i].MagType, "Mw");
        EXPECT_EQ(r[i].Entry.Line, static_cast<long long>(1 + 5 * i));
    }
    for (const TRecord& record : r) {
        EXPECT_LT(TensorPlanesApart(record.Entry), 1.0) << record.Id;
        EXPECT_GT(record.Entry.PercentDoubleCouple, 0);
        EXPECT_LE(record.Entry.PercentDoubleCouple, 100);
    }
    // The tensor in N m: exponent 24 dyne-cm is 1e17 N m.
    EXPECT_DOUBLE_EQ(r[0].Entry.Tensor[0], 0.714e17);
    EXPECT_DOUBLE_EQ(r[0].Entry.Tensor[5], 0.486e17);
}

TEST(NdkLayout, SingleEventAndItsGzipCopyAndRunSizes) {
    const std::vector<TRecord> one = Read(TInputLayout::Ndk, Fixture("single.ndk"));
    ASSERT_EQ(one.size(), 1u);
    ExpectPlanes(one[0].Entry, {49, 30, 106, 211, 61, 81});
    EXPECT_EQ(one[0].Time, "2006-04-09T20:50:51.3Z");
    EXPECT_EQ(one[0].Mag, "5.73");
    const std::vector<TRecord> plain = Read(TInputLayout::Ndk, Fixture("multiple.ndk"), {}, 4);
#if PELVARO_HAVE_ZLIB
    const std::vector<TRecord> packed = Read(TInputLayout::Ndk, Fixture("multiple.ndk.gz"), {}, 1);
    ASSERT_EQ(packed.size(), plain.size());
    for (std::size_t i = 0; i < plain.size(); ++i) {
        EXPECT_EQ(packed[i].Id, plain[i].Id);
        EXPECT_EQ(packed[i].Entry.Strike, plain[i].Entry.Strike);
        EXPECT_EQ(packed[i].Entry.Line, plain[i].Entry.Line);
    }
#endif
}

TEST(NdkLayout, Traps) {
    const std::vector<TRecord> r = Read(TInputLayout::Ndk, Fixture("traps.ndk"));
    ASSERT_EQ(r.size(), 3u);
    // Seconds written 60.0 are the next minute (plus the centroid's 1.9 s).
    EXPECT_EQ(r[0].Time, "1998-09-27T00:58:01.9Z");
    // An error of 10 or more runs into the value before it: read by columns.
    EXPECT_DOUBLE_EQ(r[1].Entry.Tensor[0], 4.020e18);
    EXPECT_DOUBLE_EQ(r[1].Entry.Tensor[1], -0.940e18);
    ExpectPlanes(r[1].Entry, {210, 33, 90, 30, 57, 90});
    // Mrr = 0 is read as a component like any other.
    EXPECT_EQ(r[2].Entry.Tensor[0], 0.0);
    EXPECT_DOUBLE_EQ(r[2].Entry.Tensor[1], -0.235e19);
    ExpectPlanes(r[2].Entry, {214, 32, 87, 37, 58, 92});
}

TEST(NdkLayout, BadRecordsNameTheLineAndTheEvent) {
    const std::string single = Fixture("single.ndk");
    std::vector<std::string> lines;
    for (std::size_t at = 0; at <= single.size();) {
        const std::size_t lf = single.find('\n', at);
        lines.push_back(single.substr(at, lf == std::string::npos ? std::string::npos : lf - at));
        if (lf == std::string::npos) break;
        at = lf + 1;
    }
    ASSERT_EQ(lines.size(), 5u);
    auto join = [](const std::vector<std::string>& l) {
        std::string t;
        for (const std::string& x : l) t += x + "\n";
        return t;
    };
    // Truncated: four lines.
    EXPECT_EQ(ErrorOf(TInputLayout::Ndk, join({lines[0], lines[1], lines[2], lines[3]})),
              "cat:4: event C200604092050A: the event ends after 4 of its 5 lines");
    // A missing field: the scalar moment blanked.
    std::vector<std::string> l = lines;
    l[4].replace(48, 8, 8, ' ');
    EXPECT_EQ(ErrorOf(TInputLayout::Ndk, join(l)), "cat:5: event C200604092050A: scalar moment missing (columns 49-56)");
    // A tensor of zeros.
    l = lines;
    l[3] = "24  0.000 0.069  0.000 0.046  0.000 0.060  0.000 0.052  0.000 0.075  0.000 0.038";
    EXPECT_EQ(ErrorOf(TInputLayout::Ndk, join(l)), "cat:4: event C200604092050A: the moment tensor is all zeros");
    // A component that is no number.
    l = lines;
    l[3].replace(2, 7, "  4.1x0");
    EXPECT_EQ(ErrorOf(TInputLayout::Ndk, join(l)),
              "cat:4: event C200604092050A: Mrr: '4.1x0' is not a number (columns 3-9)");
}

#if PELVARO_HAVE_XML
TEST(QuakeMlLayout, PreferredPlaneFirstAndTheFirstOrEveryMechanism) {
    const std::string xml = Fixture("focalmechanism.xml");
    const std::vector<TRecord> first = Read(TInputLayout::QuakeMl, xml);
    ASSERT_EQ(first.size(), 1u);
    // nodalPlanes preferredPlane="2": the second listed plane is the given one.
    ExpectPlanes(first[0].Entry, {193, 36, 112, 346, 57, 75});
    EXPECT_EQ(first[0].Id, "smi:ISC/evid=11713537");
    EXPECT_EQ(first[0].Entry.Line, 6);
    EXPECT_TRUE(first[0].Entry.HasTensor);
    EXPECT_DOUBLE_EQ(first[0].Entry.Tensor[0], 9.3e17);
    TLayoutOptions all;
    all.AllMechanisms = true;
    const std::vector<TRecord> both = Read(TInputLayout::QuakeMl, xml, all);
    ASSERT_EQ(both.size(), 2u);
    ExpectPlanes(both[1].Entry, {200, 48, 123, 336, 52, 59});
    EXPECT_EQ(both[1].Entry.Line, 110);
}

TEST(QuakeMlLayout, PreferredOriginMagnitudeAndMechanism) {
    const std::vector<TRecord> r = Read(TInputLayout::QuakeMl, Fixture("from_ndk.xml"));
    ASSERT_EQ(r.size(), 1u);
    ExpectPlanes(r[0].Entry, {49, 30, 106, 211, 61, 81});
    EXPECT_EQ(r[0].Id, "smi:local/ndk/C200604092050A/event");
    EXPECT_EQ(r[0].Time, "2006-04-09T20:50:51.300000Z");
    EXPECT_EQ(r[0].Lat, "-20.46");
    EXPECT_EQ(r[0].Lon, "-70.73");
    EXPECT_EQ(r[0].Depth, "39");
    EXPECT_EQ(r[0].Mag, "5.73");
    EXPECT_EQ(r[0].MagType, "Mwc");
    EXPECT_LT(TensorPlanesApart(r[0].Entry), 1.0);
}

TEST(QuakeMlLayout, Errors) {
    const std::string head = "<?xml version=\"1.0\"?>\n<q:quakeml xmlns:q=\"http://quakeml.org/xmlns/quakeml/1.2\" "
                             "xmlns=\"http://quakeml.org/xmlns/bed/1.2\">\n<eventParameters publicID=\"p\">\n";
    const std::string tail = "</eventParameters>\n</q:quakeml>\n";
    EXPECT_EQ(ErrorOf(TInputLayout::QuakeMl,
                      head + "<event publicID=\"e1\">\n<focalMechanism publicID=\"f1\">\n</focalMechanism>\n</event>\n" + tail),
              "cat:5: element <focalMechanism> f1 of event e1: neither nodal planes nor a moment tensor");
    EXPECT_EQ(ErrorOf(TInputLayout::QuakeMl, head +
                                                 "<event publicID=\"e2\">\n<focalMechanism publicID=\"f2\">\n<momentTensor>"
                                                 "<tensor>\n<Mxy><value>1</value></Mxy></tensor></momentTensor>\n"
                                                 "</focalMechanism>\n</event>\n" + tail),
              "cat:7: element <focalMechanism> f2 of event e2: unknown tensor component <Mxy>");
    EXPECT_NE(ErrorOf(TInputLayout::QuakeMl, head + "<event publicID=\"e3\">\n<origin>\n</event>\n" + tail)
                  .find("not well-formed XML: Opening and ending tag mismatch: origin line 5 and event"),
              std::string::npos);
    // Events without a mechanism are counted in one warning.
    TMessages messages;
    const std::vector<TRecord> r = Read(
        TInputLayout::QuakeMl, head + "<event publicID=\"a\"/>\n<event publicID=\"b\"></event>\n" +
                                   "<event publicID=\"c\"><focalMechanism publicID=\"f\"><nodalPlanes><nodalPlane1>"
                                   "<strike><value>10</value></strike><dip><value>20</value></dip><rake><value>30</value>"
                                   "</rake></nodalPlane1></nodalPlanes></focalMechanism></event>\n" + tail);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].Entry.Strike, 10);
    EXPECT_FALSE(r[0].Entry.HasSecond);
    EXPECT_EQ(messages.Texts, std::vector<std::string>{"cat: 2 events without a focal mechanism skipped"});
}
#endif

// A USGS event detail (data/usgs_detail.geojson): the moment-tensor product
// of the larger preferredWeight, the event's own fields.
TEST(GeoJsonLayout, ThePreferredProductOfADetail) {
    const std::vector<TRecord> r = Read(TInputLayout::GeoJson, Fixture("usgs_detail.geojson"));
    ASSERT_EQ(r.size(), 1u);
    ExpectPlanes(r[0].Entry, {49, 30, 106, 211, 61, 81});
    EXPECT_EQ(r[0].Id, "layoutC200604092050A");
    EXPECT_EQ(r[0].Time, "2006-04-09T20:50:46.000Z");
    EXPECT_EQ(r[0].Lon, "-70.24");
    EXPECT_EQ(r[0].Lat, "-20.45");
    EXPECT_EQ(r[0].Depth, "34.6");
    EXPECT_EQ(r[0].Mag, "5.7");
    EXPECT_EQ(r[0].MagType, "mwc");
    EXPECT_LT(TensorPlanesApart(r[0].Entry), 1.0);
}

TEST(GeoJsonLayout, TensorOnlyOlderSlipNamesAndSkippedEvents) {
    const std::string collection = R"({"type":"FeatureCollection","features":[
{"type":"Feature","id":"a","properties":{"mag":5,"time":0,"products":{"moment-tensor":[{"preferredWeight":1,
"properties":{"tensor-mrr":"0","tensor-mtt":"1e18","tensor-mpp":"-1e18","tensor-mrt":"0","tensor-mrp":"0","tensor-mtp":"0"}}]}},
"geometry":{"type":"Point","coordinates":[1,2,3]}},
{"type":"Feature","id":"b","properties":{"mag":4},"geometry":{"type":"Point","coordinates":[1,2,3]}},
{"type":"Feature","id":"c","properties":{"products":{"focal-mechanism":[{"preferredWeight":"2",
"properties":{"nodal-plane-1-strike":"10","nodal-plane-1-dip":"20","nodal-plane-1-slip":"30"}}]}}}]})";
    TMessages messages;
    const std::vector<TRecord> r = Read(TInputLayout::GeoJson, collection);
    ASSERT_EQ(r.size(), 2u);
    // N-S compression, E-W... Mtt > 0 is tension south-north: vertical
    // strike-slip planes at 45 degrees.
    EXPECT_TRUE(r[0].Entry.PlanesFromTensor);
    EXPECT_NEAR(r[0].Entry.Dip, 90, 1e-4);
    EXPECT_NEAR(std::fmod(r[0].Entry.Strike, 90.0f), 45, 1e-4);
    EXPECT_EQ(r[0].Time, "1970-01-01T00:00:00.000Z");
    EXPECT_EQ(r[1].Entry.Rake, 30);
    EXPECT_EQ(messages.Texts, std::vector<std::string>{"cat: 1 event without a focal mechanism skipped"});
    EXPECT_EQ(ErrorOf(TInputLayout::GeoJson, "{\"type\":\"Feature\",\n\"id\":\"x\",\"properties\":{\"products\":"
                                             "{\"moment-tensor\":[{\"properties\":{\"tensor-mrr\":\"1e18\"}}]}}}"),
              "cat: event x: a moment tensor without all six components");
    EXPECT_EQ(ErrorOf(TInputLayout::GeoJson, "{\"type\":\n\"Feature\",,}"), "cat:2: not readable as JSON");
}

// The planes of a record (derived or listed) against expected ones in either
// order, degrees apart.
double PlanesApart(const TCatalogueEntry& e, const TPlanes& p) {
    auto apart = [](double s, double d, double r, double s2, double d2, double r2) {
        return formats::PlaneDifferenceDegrees(s, d, r, s2, d2, r2);
    };
    const double same = std::max(apart(e.Strike, e.Dip, e.Rake, p.S1, p.D1, p.R1), apart(e.Strike2, e.Dip2, e.Rake2, p.S2, p.D2, p.R2));
    const double swapped = std::max(apart(e.Strike, e.Dip, e.Rake, p.S2, p.D2, p.R2), apart(e.Strike2, e.Dip2, e.Rake2, p.S1, p.D1, p.R1));
    return std::min(same, swapped);
}

// Moment magnitude of a listed scalar moment in N m.
double MwOf(double moment) { return 2.0 / 3.0 * (std::log10(moment) - 9.1); }

// Real event details of ComCat (data/README.md): the product of the largest
// preferredWeight, the first of equal weights (ComCat lists the preferred
// version first); the tensor's planes within 1 degree of the listed ones, its
// %DC and Mw against the product's own percent-double-couple and
// scalar-moment; the event's fields from its summary.
TEST(GeoJsonLayout, RealEventDetails) {
    struct TCase {
        const char* File;
        TPlanes Planes;       // the chosen product's listed planes
        bool FromTensor;      // none listed: the tensor's, checked against Expected
        TPlanes Expected;     // the listing of the same tensor in another product
        const char *Id, *Time, *Lon, *Lat, *Depth, *Mag, *MagType;
        double ListedDc;      // percent-double-couple x 100, 0 where not listed or no tensor
        double ListedMoment;  // scalar-moment, 0 for no tensor
    };
    const std::vector<TCase> cases = {
        // Three moment tensors: the Mww one (weight 218), the whole detail with
        // every other product of the event beside.
        {"usgs_us2000ar20.geojson", {299.27f, 43.98f, -82.1f, 108.35f, 46.55f, -97.55f}, false, {}, "us2000ar20",
         "2017-09-19T18:14:38.090Z", "-98.4887", "18.5499", "48", "7.1", "mww", 99.92, 6.38e19},
        // Rakes written beyond 180 (311), a tensor of whole numbers.
        {"usgs_usp0006dzc.geojson", {312, 11, 311, 90, 81, -97}, false, {}, "usp0006dzc", "1994-06-09T00:33:16.230Z",
         "-67.553", "-13.841", "631.3", "8.2", "mw", 0, 2.736e21},
        // Focal mechanisms only, two of weight 3: the first.
        {"usgs_ci3144585.geojson", {278, 42, 65, 130, 53, 111}, false, {}, "ci3144585", "1994-01-17T12:30:55.390Z",
         "-118.537", "34.213", "18.202", "6.7", "mw", 0, 0},
        // The preferred product (nc, weight 157, its newest version first)
        // lists a tensor without planes; us_2000a2es_mwr_nc lists the same
        // tensor with its planes.
        {"usgs_nc72852151.geojson", {}, true, {58.38f, 86.03f, -10.32f, 149.1f, 79.71f, -175.97f}, "nc72852151",
         "2017-07-29T00:02:40.910Z", "-125.1806667", "40.7821667", "26.54", "5.08", "mw", 61, 5.223e16},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.File);
        const std::vector<TRecord> r = Read(TInputLayout::GeoJson, Fixture(c.File));
        ASSERT_EQ(r.size(), 1u);
        const TCatalogueEntry& e = r[0].Entry;
        EXPECT_EQ(e.PlanesFromTensor, c.FromTensor);
        if (c.FromTensor) {
            EXPECT_LT(PlanesApart(e, c.Expected), 1.0);
        } else {
            ExpectPlanes(e, c.Planes);
        }
        EXPECT_EQ(r[0].Id, c.Id);
        EXPECT_EQ(r[0].Time, c.Time);
        EXPECT_EQ(r[0].Lon, c.Lon);
        EXPECT_EQ(r[0].Lat, c.Lat);
        EXPECT_EQ(r[0].Depth, c.Depth);
        EXPECT_EQ(r[0].Mag, c.Mag);
        EXPECT_EQ(r[0].MagType, c.MagType);
        EXPECT_EQ(e.HasTensor, c.ListedMoment > 0);
        if (c.ListedMoment == 0) {
            EXPECT_EQ(r[0].TensorDc, "");
            EXPECT_EQ(r[0].TensorMw, "");
            continue;
        }
        if (!c.FromTensor) {
            EXPECT_LT(TensorPlanesApart(e), 1.0);
        }
        EXPECT_NEAR(std::stod(r[0].TensorMw), MwOf(c.ListedMoment), 0.011);
        // Listed as a fraction to two or four decimals.
        if (c.ListedDc > 0) {
            EXPECT_NEAR(std::stod(r[0].TensorDc), c.ListedDc, 0.51);
        }
    }
}

// A query result of many features is converted feature by feature as its
// bytes come, whatever the pieces; each record has the line its feature
// begins on, and a fault after features already converted names its line.
TEST(GeoJsonLayout, FeatureCollectionsInPieces) {
    std::string collection = "{\"type\":\"FeatureCollection\",\"metadata\":{\"count\":4},\n\"features\":[\n";
    for (const char* file : {"usgs_us2000ar20.geojson", "usgs_ci3144585.geojson", "usgs_usp0006dzc.geojson"}) {
        collection += Fixture(file) + ",\n";
    }
    collection += "{\"type\":\"Feature\",\"id\":\"none\",\"properties\":{\"mag\":4,\"tz\":null}}\n],\"bbox\":[1,2,3,4]}\n";
    TMessages messages;
    const std::vector<TRecord> whole = Read(TInputLayout::GeoJson, collection);
    ASSERT_EQ(whole.size(), 3u);
    EXPECT_EQ(whole[0].Id, "us2000ar20");
    EXPECT_EQ(whole[1].Id, "ci3144585");
    EXPECT_EQ(whole[2].Id, "usp0006dzc");
    // The detail files are one line each, the first without a line end.
    EXPECT_EQ(whole[0].Entry.Line, 3);
    EXPECT_EQ(whole[1].Entry.Line, 4);
    EXPECT_EQ(whole[2].Entry.Line, 5);
    EXPECT_EQ(messages.Texts, std::vector<std::string>{"cat: 1 event without a focal mechanism skipped"});
    for (std::size_t size : {1, 7, 4096}) {
        SCOPED_TRACE(size);
        const std::vector<TCatalogueEntry> pieces = ReadInPieces(TInputLayout::GeoJson, collection, size);
        ASSERT_EQ(pieces.size(), whole.size());
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            EXPECT_EQ(pieces[i].Strike, whole[i].Entry.Strike);
            EXPECT_EQ(pieces[i].Rake2, whole[i].Entry.Rake2);
            EXPECT_EQ(pieces[i].Line, whole[i].Entry.Line);
        }
    }
    const std::string head = "{\"type\":\"FeatureCollection\",\"features\":[\n" + Fixture("usgs_ci3144585.geojson") + ",\n";
    EXPECT_EQ(ErrorOf(TInputLayout::GeoJson, head + "{\"type\":\"Feature\",\n\"id\":}]}"), "cat:4: not readable as JSON");
    EXPECT_EQ(ErrorOf(TInputLayout::GeoJson, head + "{\"id\":\"x\"}\n],\n\"bbox\":[1,]}"), "cat:5: not readable as JSON");
    EXPECT_EQ(ErrorOf(TInputLayout::GeoJson, head + "{\"id\":\"x\"}"), "cat:3: not readable as JSON");
    EXPECT_EQ(ErrorOf(TInputLayout::GeoJson, "[{\"type\":\"Feature\"}]"), "cat:1: not a GeoJSON Feature or FeatureCollection");
    EXPECT_EQ(ErrorOf(TInputLayout::GeoJson, "{\"type\":\"Topology\",\"features\":[]}"),
              "cat: not a GeoJSON Feature or FeatureCollection");
}

TEST(IscLayout, EveryAuthorByDefaultOrOne) {
    const std::string csv = Fixture("isc.csv");
    TMessages messages;
    const std::vector<TRecord> all = Read(TInputLayout::Isc, csv);
    EXPECT_EQ(messages.Texts, std::vector<std::string>{"cat: 1 solution without a focal mechanism skipped"});
    ASSERT_EQ(all.size(), 3u);
    ExpectPlanes(all[0].Entry, {49, 30, 106, 211, 61, 81});
    EXPECT_EQ(all[0].Id, "610296093");
    EXPECT_EQ(all[0].Time, "2006-04-09T20:50:51.30Z");
    EXPECT_EQ(all[0].Lat, "-20.4600");
    EXPECT_EQ(all[0].Mag, "5.7");
    EXPECT_LT(TensorPlanesApart(all[0].Entry), 1.0);
    TLayoutOptions one;
    one.Author = "NEIC";
    const std::vector<TRecord> neic = Read(TInputLayout::Isc, csv, one);
    ASSERT_EQ(neic.size(), 1u);
    EXPECT_EQ(neic[0].Entry.Strike, 210);
}

TEST(IscGemLayout, TensorsOnlyByTheirNamesWithTheRowsWithoutOneCounted) {
    TMessages messages;
    const std::vector<TRecord> r = Read(TInputLayout::IscGem, Fixture("isc_gem.csv"));
    ASSERT_EQ(r.size(), 1u);
    EXPECT_TRUE(r[0].Entry.PlanesFromTensor);
    EXPECT_LT(TensorPlanesApart([&] {
                  TCatalogueEntry e = r[0].Entry;
                  e.Strike = 49, e.Dip = 30, e.Rake = 106, e.Strike2 = 211, e.Dip2 = 61, e.Rake2 = 81;
                  return e;
              }()),
              1.0);
    // Alphabetical in the file, Mrr Mtt Mpp Mrt Mrp Mtp here, N m.
    EXPECT_DOUBLE_EQ(r[0].Entry.Tensor[0], 4.180e17);
    EXPECT_DOUBLE_EQ(r[0].Entry.Tensor[1], -1.700e17);
    EXPECT_DOUBLE_EQ(r[0].Entry.Tensor[4], -2.410e17);
    EXPECT_EQ(r[0].Id, "610296093");
    EXPECT_EQ(r[0].Time, "2006-04-09T20:50:46.00Z");
    EXPECT_EQ(r[0].Depth, "39.0");
    EXPECT_EQ(r[0].Mag, "5.73");
    EXPECT_EQ(r[0].Entry.Line, 7);
    EXPECT_EQ(messages.Texts, std::vector<std::string>{"cat: 1 event without a focal mechanism skipped"});
}

// Real ISC-GEM files (data/README.md). Version 7.0's supplement: its header
// block in CR LF with the column names commented, planes listed alone (BB)
// and with a GCMT tensor (BDC), which gives them within 1 degree. Version
// 1.05: 24 columns, tensors only (components written -0.00), whose planes
// are those that numpy's eigh gives for the same tensors (T and P from the
// largest and smallest eigenvalues, in north-east-down components).
TEST(IscGemLayout, RealCataloguesOfTwoVersions) {
    TMessages messages;
    const std::vector<TRecord> v7 = Read(TInputLayout::IscGem, Fixture("isc_gem_suppl_v7.csv"));
    ASSERT_EQ(v7.size(), 3u);
    ExpectPlanes(v7[0].Entry, {3, 15, 117, 155, 77, 83});
    EXPECT_FALSE(v7[0].Entry.HasTensor);
    EXPECT_EQ(v7[0].Id, "16957911");
    EXPECT_EQ(v7[0].Time, "1906-08-17T00:40:04.25Z");
    EXPECT_EQ(v7[0].Lat, "-32.400");
    EXPECT_EQ(v7[0].Lon, "-71.400");
    EXPECT_EQ(v7[0].Depth, "35.0");
    EXPECT_EQ(v7[0].Mag, "8.20");
    EXPECT_EQ(v7[0].MagType, "Mw");
    EXPECT_EQ(v7[0].Entry.Line, 100);
    ExpectPlanes(v7[1].Entry, {238, 87, -178, 148, 88, -3});
    ExpectPlanes(v7[2].Entry, {356, 75, -87, 165, 15, -101});
    EXPECT_EQ(v7[2].Id, "234119");
    EXPECT_EQ(v7[2].Entry.Line, 106);
    ASSERT_TRUE(v7[2].Entry.HasTensor);
    EXPECT_LT(TensorPlanesApart(v7[2].Entry), 1.0);
    // mo 3.34, fac 19.
    EXPECT_NEAR(std::stod(v7[2].TensorMw), MwOf(3.34e19), 0.011);
    EXPECT_EQ(messages.Texts, std::vector<std::string>{"cat: 8 events without a focal mechanism skipped"});

    messages.Texts.clear();
    const std::vector<TRecord> v105 = Read(TInputLayout::IscGem, Fixture("isc_gem_v105.csv"));
    struct TExpected {
        const char *Id, *Time, *Mag;
        TPlanes Planes;
        double Moment;  // mo x 10^fac
    };
    const TExpected expected[] = {
        {"11374829", "2008-10-28T16:00:04.25Z", "6.03", {174.08f, 89.31f, 175.33f, 264.14f, 85.33f, 0.7f}, 1.35e18},
        {"11380742", "2008-11-01T01:13:10.86Z", "5.98", {200.92f, 84.98f, 178.38f, 291.06f, 88.39f, 5.02f}, 1.15e18},
        {"11453303", "2008-11-16T17:02:33.70Z", "7.35", {277.85f, 70.04f, 91.93f, 92.2f, 20.05f, 84.69f}, 1.31e20},
        {"13401002", "2008-11-24T09:02:59.26Z", "7.30", {33.59f, 80.99f, -106.43f, 275.61f, 18.68f, -29.28f}, 1.11e20},
    };
    ASSERT_EQ(v105.size(), std::size(expected));
    for (std::size_t i = 0; i < v105.size(); ++i) {
        SCOPED_TRACE(expected[i].Id);
        EXPECT_EQ(v105[i].Id, expected[i].Id);
        EXPECT_EQ(v105[i].Time, expected[i].Time);
        EXPECT_EQ(v105[i].Mag, expected[i].Mag);
        EXPECT_TRUE(v105[i].Entry.PlanesFromTensor);
        EXPECT_LT(PlanesApart(v105[i].Entry, expected[i].Planes), 0.05);
        EXPECT_NEAR(std::stod(v105[i].TensorMw), MwOf(expected[i].Moment), 0.03);
    }
    EXPECT_EQ(v105[0].Entry.Line, 60);
    EXPECT_EQ(messages.Texts, std::vector<std::string>{"cat: 3 events without a focal mechanism skipped"});
}

TEST(MecaMomentLayout, TensorsToPlanesWithTheirMagnitude) {
    // The tensors of single.ndk and multiple.ndk's first event as GMT's -Sm
    // columns: lon lat depth mrr mtt mff mrt mrf mtf exp title.
    const std::string table = "# psmeca -Sm\n"
                              "-70.73 -20.46 39.0 4.180 -1.700 -2.480 -1.050 -2.410 -2.280 24 C200604092050A\n"
                              "> segment\n"
                              "144.22 21.86 152.1 0.714 -1.320 0.610 1.010 1.390 0.486 24 0 0 C201303010329A event\n";
    const std::vector<TRecord> r = Read(TInputLayout::MecaM, table);
    ASSERT_EQ(r.size(), 2u);
    EXPECT_TRUE(r[0].Entry.PlanesFromTensor);
    EXPECT_LT(formats::PlaneDifferenceDegrees(r[0].Entry.Strike2, r[0].Entry.Dip2, r[0].Entry.Rake2, 49, 30, 106), 1.0);
    EXPECT_LT(formats::PlaneDifferenceDegrees(r[0].Entry.Strike, r[0].Entry.Dip, r[0].Entry.Rake, 211, 61, 81), 1.0);
    EXPECT_EQ(r[0].Id, "C200604092050A");
    EXPECT_EQ(r[1].Id, "C201303010329A event");
    EXPECT_EQ(r[0].Entry.Line, 2);
    EXPECT_EQ(r[1].Entry.Line, 4);
    // Mw of the best double couple: (4.975 + 5.095) / 2 = 5.035e24 dyne-cm.
    EXPECT_EQ(r[0].Mag, "5.73");
    EXPECT_EQ(r[0].MagType, "Mw");
    EXPECT_EQ(ErrorOf(TInputLayout::MecaM, "1 2 3 0 0 0 0 0 0 24\n"), "cat:1: the moment tensor is all zeros");
    EXPECT_EQ(ErrorOf(TInputLayout::MecaM, "1 2 3 1 1\n"), "cat:1: the line has 5 fields, a meca-m line at least 10");
}

// Where the output writes no carried field the readers form no texts, and
// the records and the faults they meet are the same.
TEST(CarriedTexts, OnlyWhereTheOutputWritesThem) {
    struct TCase {
        TInputLayout Layout;
        const char* File;
    };
    const std::vector<TCase> cases = {
        {TInputLayout::Fnet, "fnet.txt"},           {TInputLayout::Ndk, "multiple.ndk"},
        {TInputLayout::Ndk, "traps.ndk"},           {TInputLayout::Isc, "isc.csv"},
        {TInputLayout::IscGem, "isc_gem_v105.csv"}, {TInputLayout::IscGem, "isc_gem_suppl_v7.csv"},
        {TInputLayout::GeoJson, "usgs_nc72852151.geojson"},
#if PELVARO_HAVE_XML
        {TInputLayout::QuakeMl, "focalmechanism.xml"},
#endif
    };
    auto read = [](TInputLayout layout, const std::string& text, bool keep, std::string& error) {
        TTextBytes blocks(text);
        const std::unique_ptr<TRunReader> reader = MakeLayoutReader(layout, blocks, "cat", {});
        TCatalogueRun run;
        run.KeepTexts = keep;
        std::vector<TCatalogueEntry> entries;
        try {
            while (reader->ReadRun(run, 3)) {
                if (!keep) {
                    EXPECT_TRUE(run.Texts.empty());
                }
                entries.insert(entries.end(), run.Entries.begin(), run.Entries.end());
            }
        } catch (const formats::ECatalogueError& e) {
            error = e.what();
        }
        return entries;
    };
    TMessages messages;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.File);
        const std::string text = Fixture(c.File);
        // The file, and the file with its last record cut short.
        for (const std::string& input : {text, text.substr(0, text.size() * 3 / 4)}) {
            std::string kept, bare;
            const std::vector<TCatalogueEntry> with = read(c.Layout, input, true, kept);
            const std::vector<TCatalogueEntry> without = read(c.Layout, input, false, bare);
            EXPECT_EQ(bare, kept);
            ASSERT_EQ(without.size(), with.size());
            for (std::size_t i = 0; i < with.size(); ++i) {
                EXPECT_EQ(without[i].Strike, with[i].Strike);
                EXPECT_EQ(without[i].Rake, with[i].Rake);
                EXPECT_EQ(without[i].Strike2, with[i].Strike2);
                EXPECT_EQ(without[i].Rake2, with[i].Rake2);
                EXPECT_EQ(without[i].Line, with[i].Line);
                for (std::uint32_t length : without[i].Length) EXPECT_EQ(length, formats::kAbsent);
            }
        }
    }
}

TEST(LayoutDetection, EveryFixtureAndNiedFilesThatLookLikeNothingElse) {
    struct TCase {
        const char* Text;
        bool Detected;
        TInputLayout Layout;
    };
    const std::string fnet = Fixture("fnet.txt"), ndk = Fixture("multiple.ndk"), gz = Fixture("multiple.ndk.gz");
    const std::string geojson = Fixture("usgs_detail.geojson"), isc = Fixture("isc.csv");
    const std::string qml = Fixture("focalmechanism.xml"), qml2 = Fixture("from_ndk.xml");
    const std::vector<std::pair<std::string, std::pair<bool, TInputLayout>>> cases = {
        {fnet, {true, TInputLayout::Fnet}},
        {ndk, {true, TInputLayout::Ndk}},
        {Fixture("single.ndk"), {true, TInputLayout::Ndk}},
        {Fixture("traps.ndk"), {true, TInputLayout::Ndk}},
#if PELVARO_HAVE_ZLIB
        {gz, {true, TInputLayout::Ndk}},
#endif
#if PELVARO_HAVE_XML
        {qml, {true, TInputLayout::QuakeMl}},
        {qml2, {true, TInputLayout::QuakeMl}},
#endif
        {geojson, {true, TInputLayout::GeoJson}},
        {isc, {true, TInputLayout::Isc}},
        {Fixture("isc_gem.csv"), {true, TInputLayout::IscGem}},
        {Fixture("isc_gem_suppl_v7.csv"), {true, TInputLayout::IscGem}},
        {Fixture("isc_gem_v105.csv"), {true, TInputLayout::IscGem}},
        {Fixture("usgs_us2000ar20.geojson"), {true, TInputLayout::GeoJson}},
        {Fixture("usgs_nc72852151.geojson"), {true, TInputLayout::GeoJson}},
        {Fixture("usgs_usp0006dzc.geojson"), {true, TInputLayout::GeoJson}},
        {Fixture("usgs_ci3144585.geojson"), {true, TInputLayout::GeoJson}},
        // NIED files: three numbers and the rest of the line, whatever it holds.
        {"30 60 90\n10 20 30 comment\n", {false, TInputLayout::Ndk}},
        {"", {false, TInputLayout::Ndk}},
        {"   \n", {false, TInputLayout::Ndk}},
        {"1.5 2 3 Search Result\n", {false, TInputLayout::Ndk}},
        {"10 20 30 {\"type\":\"Feature\"}\n", {false, TInputLayout::Ndk}},
        {"10 20 30 <quakeml>\n", {false, TInputLayout::Ndk}},
        {"10 20 30 CENTROID:\n1 2 3\nCENTROID:\n", {false, TInputLayout::Ndk}},
        {"2006 04 09 20:50:46.0 x\n1 2 3\n4 5 6\n", {false, TInputLayout::Ndk}},
        // A meca -Sm table is numbers that NIED reads too: only by name.
        {"-70.73 -20.46 39.0 4.180 -1.700 -2.480 -1.050 -2.410 -2.280 24\n", {false, TInputLayout::Ndk}},
        {"\x1f", {false, TInputLayout::Ndk}},
    };
    for (const auto& [text, expected] : cases) {
        TInputLayout layout = TInputLayout::MecaM;
        const bool detected = DetectLayout(std::string_view(text).substr(0, kDetectBytes), layout);
        EXPECT_EQ(detected, expected.first) << text.substr(0, 40);
        if (detected && expected.first) {
            EXPECT_EQ(layout, expected.second) << text.substr(0, 40);
        }
    }
}

}  // namespace
}  // namespace pelvaro::inputs

namespace pelvaro::inputs {
namespace {

// The fast reading of fixed-point texts gives the correctly rounded double
// of every text, as strtod does, and refuses what is no number.
TEST(ParseDouble, FixedPointTextsAreCorrectlyRounded) {
    unsigned state = 777;
    auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    };
    for (int i = 0; i < 20000; ++i) {
        std::string text = (next() % 2 != 0) ? "-" : "";
        const int whole = static_cast<int>(next() % 8), fraction = static_cast<int>(next() % 9);
        for (int k = 0; k < whole; ++k) text += static_cast<char>('0' + next() % 10);
        if (whole == 0) text += '0';
        if (fraction > 0) text += '.';
        for (int k = 0; k < fraction; ++k) text += static_cast<char>('0' + next() % 10);
        double value = 0;
        ASSERT_TRUE(ParseDouble(text, value)) << text;
        EXPECT_EQ(value, std::strtod(text.c_str(), nullptr)) << text;
    }
    double value = 0;
    for (const char* bad : {"", "-", ".", "1.2.3", "1,5", "4.1x0", "--1", "nan", "inf"}) {
        EXPECT_FALSE(ParseDouble(bad, value)) << bad;
    }
    for (const auto& [text, expected] : std::vector<std::pair<const char*, double>>{
             {" 4.180", 4.18}, {"+2.5", 2.5}, {"1e18", 1e18}, {"-3E+17", -3e17}, {"12345678901234567", 12345678901234567.0}}) {
        ASSERT_TRUE(ParseDouble(text, value)) << text;
        EXPECT_EQ(value, expected) << text;
    }
}

}  // namespace
}  // namespace pelvaro::inputs
