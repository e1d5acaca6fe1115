// The table of output formats.
#include "conversion/output_formats.h"


namespace pelvaro::conversion {

namespace {

std::vector<TOutputFormat>& Table() {
    static std::vector<TOutputFormat> table = BuiltInOutputFormats();
    return table;
}

}  // namespace

const std::vector<TOutputFormat>& OutputFormats() { return Table(); }

const TOutputFormat* FindOutputFormat(std::string_view name) {
    for (const TOutputFormat& format : Table()) {
        if (format.Name == name) return &format;
    }
    return nullptr;
}

void RegisterOutputFormat(TOutputFormat format) {
    for (TOutputFormat& row : Table()) {
        if (row.Name == format.Name) {
            row = std::move(format);
            return;
        }
    }
    Table().push_back(std::move(format));
}

std::string OutputFormatNames() {
    std::string names;
    const std::vector<TOutputFormat>& table = Table();
    for (std::size_t k = 0; k < table.size(); ++k) {
        if (k > 0) names += k + 1 == table.size() ? " or " : ", ";
        names += table[k].Name;
    }
    return names;
}

std::string WrapHelp(const std::vector<std::string>& parts, std::size_t indent, std::size_t width) {
    std::string text, line;
    auto flush = [&] {
        if (!text.empty()) text += '\n' + std::string(indent, ' ');
        text += line;
        line.clear();
    };
    for (std::size_t k = 0; k < parts.size(); ++k) {
        // Each part begins a line of its own.
        if (!line.empty()) flush();
        const std::string part = parts[k] + (k + 1 < parts.size() ? ";" : "");
        std::size_t at = 0;
        while (at < part.size()) {
            std::size_t end = part.find(' ', at);
            if (end == std::string::npos) end = part.size();
            const std::string word = part.substr(at, end - at);
            if (!line.empty() && indent + line.size() + 1 + word.size() > width) flush();
            if (!line.empty()) line += ' ';
            line += word;
            at = end + 1;
        }
    }
    if (!line.empty()) flush();
    return text + '\n';
}

}  // namespace pelvaro::conversion
