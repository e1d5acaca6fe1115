// The catalogue's carried fields (id, time, lat, lon, depth, mag) as the csv
// and jsonl writers put them after the record number: each field's original
// text, so that the results can be joined back to the catalogue.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "formats/catalogue_fields.h"
#include "formats/format_writers.h"

namespace pelvaro::formats {

// Which carried fields a writer writes (kind kFirstCarried + k).
using TCarriedKinds = std::array<bool, kCarriedKinds>;

// The kinds a writer carries, in column order.
inline std::array<int, kCarriedKinds> CarriedKindList(const std::array<bool, kCarriedKinds>& carries,
                                                               int& count) {
    std::array<int, kCarriedKinds> kinds{};
    count = 0;
    for (int k = 0; k < kCarriedKinds; ++k) {
        if (carries[static_cast<std::size_t>(k)]) kinds[static_cast<std::size_t>(count++)] = kFirstCarried + k;
    }
    return kinds;
}

// A csv field as RFC 4180 has it: quoted, with doubled quotes, when it holds
// a comma, a quote or a line end, or begins or ends with a blank (which the
// reader would drop).
inline void AppendCsvField(std::string& out, std::string_view text) {
    bool quote = !text.empty() && (text.front() == ' ' || text.front() == '\t' || text.back() == ' ' ||
                                   text.back() == '\t');
    for (char c : text) quote = quote || c == ',' || c == '"' || c == '\n' || c == '\r' || c == ';';
    if (!quote) {
        out.append(text);
        return;
    }
    out += '"';
    for (char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

// A JSON string of a field's bytes: UTF-8 sequences as they are, quotes,
// backslashes and control bytes escaped, and any other byte (8-bit text that
// is not UTF-8) as the character of its code (Latin-1), so the line stays
// valid JSON.
inline void AppendJsonString(std::string& out, std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c == 0x7F) {
            out += "\\u00";
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            // The length of a well-formed UTF-8 sequence starting here, or 0.
            std::size_t length = c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
            if (length == 0 || i + length > text.size()) length = 0;
            for (std::size_t k = 1; k < length; ++k) {
                if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) length = 0;
            }
            if (length == 3) {
                const auto c1 = static_cast<unsigned char>(text[i + 1]);
                if ((c == 0xE0 && c1 < 0xA0) || (c == 0xED && c1 >= 0xA0)) length = 0;  // overlong, surrogate
            } else if (length == 4) {
                const auto c1 = static_cast<unsigned char>(text[i + 1]);
                if ((c == 0xF0 && c1 < 0x90) || (c == 0xF4 && c1 >= 0x90)) length = 0;
            }
            if (length > 0) {
                out.append(text.substr(i, length));
                i += length - 1;
            } else {
                out += "\\u00";
                out += kHex[c >> 4];
                out += kHex[c & 15];
            }
        }
    }
    out += '"';
}

}  // namespace pelvaro::formats
