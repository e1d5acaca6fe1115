// Numbers for machines (csv, jsonl): the shortest decimal text that reads
// back to the same single-precision value, with the point whatever the
// locale, and whole numbers in plain digits.
#pragma once

#include <array>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <memory>

#include "faultdata/shortest_text.h"
#include "record_writer.h"

namespace pelvaro::convert {

// Room for the text of a single ("-1.17549435e-38" at most).
inline constexpr std::size_t kMaxMachineNumber = kMaxShortestText;

// The text of a value through a small cache per thread: catalogues repeat a
// few thousand angles (whole degrees or one decimal), whose texts then cost
// half as much; a value that does not come again pays about a nanosecond
// more (BM_MachineNumber).
inline std::size_t FormatMachineNumber(float value, char* out) {
    struct TEntry {
        std::uint64_t Tag = 0;  // value bits with bit 32 set once filled
        std::uint8_t Size = 0;
        char Text[kMaxMachineNumber] = {};
    };
    constexpr int kBits = 12;
    using TCache = std::array<TEntry, std::size_t{1} << kBits>;
    thread_local std::unique_ptr<TCache> cache;
    if (!cache) cache = std::make_unique<TCache>();
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
    const std::uint64_t tag = bits | (std::uint64_t{1} << 32);
    TEntry& entry = (*cache)[(bits * 0x9E3779B1u) >> (32 - kBits)];
    if (entry.Tag != tag) {
        entry.Size = static_cast<std::uint8_t>(FormatShortest(value, entry.Text));
        entry.Tag = tag;
    }
    std::memcpy(out, entry.Text, kMaxMachineNumber);
    return entry.Size;
}

inline void PutMachineNumber(TTextBuffer& out, float value) {
    out.Commit(FormatMachineNumber(value, out.Room(kMaxMachineNumber)));
}

inline void PutWholeNumber(TTextBuffer& out, std::int32_t value) {
    char* at = out.Room(12);
    out.Commit(static_cast<std::size_t>(std::to_chars(at, at + 12, value).ptr - at));
}

}  // namespace pelvaro::convert
