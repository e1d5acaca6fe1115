// The shortest decimal text of a single that reads back to the same value,
// byte for byte as std::to_chars(out, end, value) writes it, but faster: the
// machine formats (csv, jsonl) and the inversion programs' files write
// millions of them.
#pragma once

#include <cstddef>

namespace pelvaro {

// Longest text ("-1.17549435e-38"), and the room out must have: the layout
// uses all of it as scratch space.
inline constexpr std::size_t kMaxShortestText = 16;

// Writes the text of value into out and returns its length.
std::size_t FormatShortest(float value, char* out);

}  // namespace pelvaro
