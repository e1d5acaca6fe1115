// STRESSINVERSE's example of 167 mechanisms (tests/stress/data, which the
// test target names in PELVARO_STRESS_DATA) as the tests of the stress unit,
// the program and the window read it.
#pragma once

#include <array>
#include <cstddef>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace pelvaro::testing {

inline const std::string kStressExample = std::string(PELVARO_STRESS_DATA) + "/West_Bohemia_mechanisms.dat";

// The example's lines of strike, dip and rake as the file has them (its CR
// before each LF kept); the comment lines, marked by %, left out.
inline std::vector<std::string> StressExampleLines() {
    std::ifstream in(kStressExample, std::ios::binary);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
        if (line.find('%') == std::string::npos) lines.push_back(line);
    }
    return lines;
}

// The strike, dip and rake texts of the example's first count mechanisms.
inline std::vector<std::array<std::string, 3>> StressExampleAngles(
    std::size_t count = std::numeric_limits<std::size_t>::max()) {
    std::vector<std::array<std::string, 3>> angles;
    for (const std::string& line : StressExampleLines()) {
        if (angles.size() == count) break;
        std::istringstream fields(line);
        std::array<std::string, 3> a;
        if (fields >> a[0] >> a[1] >> a[2]) angles.push_back(a);
    }
    return angles;
}

}  // namespace pelvaro::testing
