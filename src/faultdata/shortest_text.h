// The shortest decimal text of a single that reads back to the same value,
// byte for byte as std::to_chars(out, end, value) writes it, but faster: the
// machine formats (csv, jsonl) and the inversion programs' files write
// millions of them.
#pragma once

#include <cstddef>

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
std::size_t FormatShortestTenths(float value, char* out);

}  // namespace pelvaro
