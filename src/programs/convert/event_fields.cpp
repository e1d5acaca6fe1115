// The carried event fields in CSV and JSON.
#include "event_fields.h"

#include <cstdio>
#include <string_view>

namespace pelvaro::convert {

namespace {

constexpr int kKinds[] = {formats::kId, formats::kTime, formats::kLat, formats::kLon, formats::kDepth, formats::kMag};
constexpr const char* kNames[] = {"id", "time", "lat", "lon", "depth", "mag"};

void PutCsvField(std::string_view text, std::string& out) {
    out += ',';
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
        out += text;
        return;
    }
    out += '"';
    for (char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

// JSON's number grammar (RFC 8259): -? (0 | [1-9][0-9]*) (. [0-9]+)? ([eE] [+-]? [0-9]+)?
bool IsJsonNumber(std::string_view t) {
    std::size_t i = 0;
    auto digits = [&] {
        const std::size_t from = i;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i;
        return i > from;
    };
    if (i < t.size() && t[i] == '-') ++i;
    if (i < t.size() && t[i] == '0') {
        ++i;
    } else if (!digits()) {
        return false;
    }
    if (i < t.size() && t[i] == '.') {
        ++i;
        if (!digits()) return false;
    }
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
        if (!digits()) return false;
    }
    return i == t.size();
}

void PutJsonString(std::string_view text, std::string& out) {
    out += '"';
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", u);
            out += escape;
        } else {
            out += c;
        }
    }
    out += '"';
}

void PutJsonMember(const char* name, std::string_view text, bool numeric, std::string& out) {
    out += ",\"";
    out += name;
    out += "\":";
    if (text.empty()) {
        out += "null";
    } else if (numeric && IsJsonNumber(text)) {
        out += text;
    } else {
        PutJsonString(text, out);
    }
}

std::string PercentText(const TRecordView& record) {
    if (!(record.PercentDoubleCouple >= 0)) return {};
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", static_cast<double>(record.PercentDoubleCouple));
    return text;
}

}  // namespace

void FormCsvEventFields(const TRecordView& record, std::string& out) {
    out.clear();
    for (int k : kKinds) PutCsvField(record.Carried != nullptr ? record.Carried->Get(k) : std::string_view(), out);
    PutCsvField(record.MagType, out);
    PutCsvField(PercentText(record), out);
}

void FormJsonEventFields(const TRecordView& record, std::string& out) {
    out.clear();
    for (std::size_t i = 0; i < std::size(kKinds); ++i) {
        const std::string_view text = record.Carried != nullptr ? record.Carried->Get(kKinds[i]) : std::string_view();
        PutJsonMember(kNames[i], text, kKinds[i] != formats::kId && kKinds[i] != formats::kTime, out);
    }
    PutJsonMember("mag_type", record.MagType, false, out);
    PutJsonMember("dc_percent", PercentText(record), true, out);
}

}  // namespace pelvaro::convert
