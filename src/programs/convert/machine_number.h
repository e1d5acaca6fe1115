// Numbers for machines (csv, jsonl): the shortest decimal text that reads
// back to the same single-precision value, with the point whatever the
// locale, and whole numbers in plain digits.
#pragma once

#include <charconv>
#include <cstdint>

#include "record_writer.h"

namespace pelvaro::convert {

// Longest shortest text of a single ("-1.17549435e-38").
inline constexpr std::size_t kMaxMachineNumber = 16;

inline void PutMachineNumber(TTextBuffer& out, float value) {
    char* at = out.Room(kMaxMachineNumber);
    out.Commit(static_cast<std::size_t>(std::to_chars(at, at + kMaxMachineNumber, value).ptr - at));
}

inline void PutWholeNumber(TTextBuffer& out, std::int32_t value) {
    char* at = out.Room(12);
    out.Commit(static_cast<std::size_t>(std::to_chars(at, at + 12, value).ptr - at));
}

}  // namespace pelvaro::convert
