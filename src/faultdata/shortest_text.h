// The shortest decimal text of a single that reads back to the same value,
// byte for byte as std::to_chars(out, end, value) writes it, but faster: the
// machine formats (csv, jsonl) and the inversion programs' files write
// millions of them.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace pelvaro {

// The room out must have. Texts have 15 characters at most
// ("-1.17549435e-38"); the layout writes whole words past a text's end
// within this room.
inline constexpr std::size_t kMaxShortestText = 16;

// Writes the text of value into out and returns its length.
std::size_t FormatShortest(float value, char* out);

// The same for a value that is the single nearest to a whole number of
// tenths below 10^4 in magnitude (catalogue angles, whole or with one
// decimal), a few times quicker; returns 0 and writes nothing for any other
// value. Below 10^4 the singles lie so close together that the tenths' own
// text is the only one of its length that reads back, and fixed layout is
// never longer than scientific.
inline std::size_t FormatShortestTenths(float value, char* out) {
    const double tenths = static_cast<double>(value) * 10.0;
    if (!(tenths > -1e5 && tenths < 1e5)) return 0;
    const auto k = static_cast<std::int32_t>(tenths < 0 ? tenths - 0.5 : tenths + 0.5);
    if (static_cast<float>(k / 10.0) != value) return 0;  // also -0 for 0: the sign comes from value
    char* at = out;
    if (std::signbit(value)) *at++ = '-';
    const std::uint32_t magnitude = static_cast<std::uint32_t>(k < 0 ? -k : k);
    const std::uint32_t whole = magnitude / 10, tenth = magnitude % 10;
    // Up to four digits of the whole part, highest first.
    char digits[4];
    int count = 0;
    std::uint32_t rest = whole;
    do {
        digits[count++] = static_cast<char>('0' + rest % 10);
        rest /= 10;
    } while (rest != 0);
    while (count > 0) *at++ = digits[--count];
    if (tenth != 0) {
        *at++ = '.';
        *at++ = static_cast<char>('0' + tenth);
    }
    return static_cast<std::size_t>(at - out);
}

}  // namespace pelvaro
