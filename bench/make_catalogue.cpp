// Writes a generated catalogue for the format benchmarks, with the angles of
// pelvaro-make-input around them:
//   pelvaro-make-catalogue KIND COUNT FILE
// KIND: csv (a header row, id, time, lat, lon, depth, strike, dip, rake, mag),
// table (the same columns blank-separated, no header), meca-a, meca-c (the
// second plane computed, to 0.1 degree).
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

namespace {

// The auxiliary plane of strike, dip, rake (north, east, down).
void Auxiliary(double s, double d, double r, double& s2, double& d2, double& r2) {
    const double k = M_PI / 180;
    s *= k, d *= k, r *= k;
    double n[3] = {-std::sin(d) * std::sin(s), std::sin(d) * std::cos(s), -std::cos(d)};
    double u[3] = {std::cos(r) * std::cos(s) + std::cos(d) * std::sin(r) * std::sin(s),
                   std::cos(r) * std::sin(s) - std::cos(d) * std::sin(r) * std::cos(s), -std::sin(r) * std::sin(d)};
    if (u[2] > 0) {
        for (int i = 0; i < 3; ++i) u[i] = -u[i], n[i] = -n[i];
    }
    d2 = std::acos(-u[2]);
    s2 = std::atan2(-u[0], u[1]);
    const double sd = std::sin(d2);
    if (sd < 1e-9) {
        // A horizontal plane: rake 90, the strike 90 degrees clockwise of the slip.
        s2 = std::atan2(n[1], n[0]) + M_PI / 2;
        r2 = M_PI / 2;
    } else {
        r2 = std::atan2(-n[2] / sd, n[0] * std::cos(s2) + n[1] * std::sin(s2));
    }
    s2 /= k, d2 /= k, r2 /= k;
    s2 = std::fmod(s2 + 720, 360);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: pelvaro-make-catalogue csv|table|meca-a|meca-c COUNT FILE\n");
        return 2;
    }
    const std::string kind = argv[1];
    const long long count = std::atoll(argv[2]);
    std::FILE* out = std::fopen(argv[3], "wb");
    if (out == nullptr) {
        std::perror(argv[3]);
        return 1;
    }
    // The same angles as pelvaro-make-input with its default seed.
    std::mt19937_64 random(20240611u);
    std::uniform_int_distribution<int> strike(0, 3599), dip(0, 900), rake(-1800, 1800);
    std::mt19937 place(7);
    std::uniform_int_distribution<int> lat(-8999, 8999), lon(-17999, 17999), depth(0, 7000), mag(20, 95);
    if (kind == "csv") std::fprintf(out, "ID,Origin,Lat,Lon,Depth(km),Strike,Dip,Rake,Mw\n");
    for (long long i = 0; i < count; ++i) {
        const double s = strike(random) / 10.0, d = dip(random) / 10.0, r = rake(random) / 10.0;
        const double la = lat(place) / 100.0, lo = lon(place) / 100.0, de = depth(place) / 100.0, m = mag(place) / 10.0;
        if (kind == "csv" || kind == "table") {
            const char sep = kind == "csv" ? ',' : ' ';
            std::fprintf(out, "ev%lld%c2024-01-%02lldT%02lld:%02lld:00%c%.2f%c%.2f%c%.2f%c%.1f%c%.1f%c%.1f%c%.1f\n", i, sep,
                         i % 28 + 1, i % 24, i % 60, sep, la, sep, lo, sep, de, sep, s, sep, d, sep, r, sep, m);
        } else if (kind == "meca-a") {
            std::fprintf(out, "%.2f %.2f %.2f %.1f %.1f %.1f %.1f 0 0 ev%lld\n", lo, la, de, s, d, r, m, i);
        } else {
            double s2, d2, r2;
            Auxiliary(s, d, r, s2, d2, r2);
            std::fprintf(out, "%.2f %.2f %.2f %.1f %.1f %.1f %.1f %.1f %.1f %.1f 0 0 0 ev%lld\n", lo, la, de, s, d, r, s2,
                         d2, r2, m, i);
        }
    }
    return std::fclose(out) == 0 ? 0 : 1;
}
