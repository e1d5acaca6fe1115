// Names taken from paths.
#include "commands/application_title.h"

namespace pelvaro::ui {

namespace {

// One UTF-8 sequence starting at s[i]; an invalid byte stands for itself and
// is flagged so that it is copied unchanged.
struct DecodedChar {
    char32_t code;
    std::size_t length;
    bool valid;
};

// Lead bytes C2–DF, E0–EF and F0–F4 start sequences of 2, 3 and 4 bytes. C0, C1, F5 and above, and
// stray continuation bytes are invalid. A truncated sequence or a missing continuation byte also
// gives length 1, so the caller copies just that byte and resumes at the next one. For example, C3
// A9 decodes to U+00E9 with length 2.
DecodedChar DecodeAt(std::string_view s, std::size_t i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char b0 = byte(i);
    std::size_t length = 0;
    char32_t code = 0;
    if (b0 < 0x80) return {b0, 1, true};
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        length = 2;
        code = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        length = 3;
        code = b0 & 0x0F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        length = 4;
        code = b0 & 0x07;
    } else {
        return {b0, 1, false};
    }
    if (i + length > s.size()) return {b0, 1, false};
    for (std::size_t k = 1; k < length; ++k) {
        const unsigned char b = byte(i + k);
        if ((b & 0xC0) != 0x80) return {b0, 1, false};
        code = (code << 6) | (b & 0x3F);
    }
    // Overlong forms and surrogates are not characters.
    const bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
    if (overlong || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return {b0, 1, false};
    return {code, length, true};
}

// The byte count follows the code's range, from 1 byte below 0x80 to 4 bytes from 0x10000. Callers
// pass only decoded, valid code points or their lowercase forms.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

}  // namespace

std::string_view FileNameOfPath(std::string_view path, TPathRule rule) {
    // The Windows rule also splits at ':', so "C:tool.exe" gives "tool.exe". A path with no
    // separator is returned whole.
    const std::size_t last = path.find_last_of(rule == TPathRule::Windows ? "/\\:" : "/");
    return last == std::string_view::npos ? path : path.substr(last + 1);
}

char32_t LowerCaseOf(char32_t c) {
    if (c >= U'A' && c <= U'Z') return c + 32;
    if (c < 0x80) return c;
    // Latin-1: À..Þ except the multiplication sign.
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
    // Latin Extended-A: pairs of capital and small letters.
    if (c == 0x130) return U'i';
    // In these ranges capitals sit at even codes and small letters at the following odd code, so
    // U+0100 becomes U+0101. In the next two ranges the parity is reversed.
    if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177)) return (c % 2 == 0) ? c + 1 : c;
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return (c % 2 == 1) ? c + 1 : c;
    if (c == 0x178) return 0xFF;
    // Greek.
    if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return c + 32;
    if (c == 0x386) return 0x3AC;
    if (c >= 0x388 && c <= 0x38A) return c + 37;
    if (c == 0x38C) return 0x3CC;
    if (c == 0x38E || c == 0x38F) return c + 63;
    // Cyrillic.
    if (c >= 0x410 && c <= 0x42F) return c + 32;
    // The Cyrillic capitals U+0400–U+040F have their small letters 80 codes higher, at
    // U+0450–U+045F.
    if (c >= 0x400 && c <= 0x40F) return c + 80;
    // Full-width Latin capitals.
    if (c >= 0xFF21 && c <= 0xFF3A) return c + 32;
    return c;
}

std::string ApplicationTitle(std::string_view programPath, TPathRule rule) {
    std::string_view name = FileNameOfPath(programPath, rule);
    // The title stops at the first dot of the file name, so "Tool.v2.exe" becomes "Tool".
    name = name.substr(0, name.find('.'));
    std::string title;
    title.reserve(name.size());
    bool first = true;
    for (std::size_t i = 0; i < name.size();) {
        const DecodedChar d = DecodeAt(name, i);
        // The first character is copied as written, and every later valid character is lowercased:
        // "MyTOOL" gives "Mytool". Invalid bytes are copied unchanged, and first is cleared even
        // when the first byte was invalid.
        if (!d.valid || first) {
            title.append(name.substr(i, d.length));
        } else {
            AppendUtf8(title, LowerCaseOf(d.code));
        }
        first = false;
        i += d.length;
    }
    return title;
}

}  // namespace pelvaro::ui
