// The catalogue reader. Bytes come in blocks; a record is a line, or in a
// comma or semicolon table a line whose quoted fields may hold line ends.
// Only the unfinished record is kept between blocks, so memory stays at a
// block plus a run of records whatever the size of the file.
#include "formats/catalogue_reader.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "files/input_reader.h"
#include "platform/errors.h"
#include "platform/file_access.h"
#include "platform/messages.h"

namespace pelvaro::formats {

namespace {

constexpr std::size_t kBlockSize = 256 * 1024;

bool IsLineBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// A line of nothing but blanks, or one whose first non-blank byte is # or %
// (or >, a segment header of the meca programs' tables).
bool IsSkipped(std::string_view line, bool segmentHeaders) {
    for (char c : line) {
        if (IsLineBlank(c)) continue;
        return c == '#' || c == '%' || (segmentHeaders && c == '>');
    }
    return true;
}

std::string FieldName(const char* name, int field) {
    return std::string(name) + " (field " + std::to_string(field + 1) + ")";
}

bool IsNumberText(std::string_view text) {
    float ignored;
    return ReadSingleNumber(text, ignored) != TNumberRead::Invalid;
}

}  // namespace

TFileBlocks::TFileBlocks(TFileHandle& file) : file_(file), buffer_(new char[kBlockSize]) {}

std::string_view TFileBlocks::NextBlock(int& errorCode) {
    const TReadResult r = file_.Read(buffer_.get(), kBlockSize);
    errorCode = r.ErrorCode;
    return {buffer_.get(), r.Count};
}

std::string_view TTextBlocks::NextBlock(int& errorCode) {
    errorCode = 0;
    // Small blocks, so that records straddle blocks in the tests as in files.
    const std::string_view block = text_.substr(0, std::min(text_.size(), kBlockSize));
    text_.remove_prefix(block.size());
    return block;
}

TCatalogueReader::TCatalogueReader(TByteBlocks& source, std::string sourceName, TCatalogueOptions options)
    : source_(source), sourceName_(std::move(sourceName)), options_(std::move(options)) {}

void TCatalogueReader::Fail(long long line, const std::string& detail) const {
    throw ECatalogueError(sourceName_, line, detail);
}

bool TCatalogueReader::Refill() {
    if (ended_) return false;
    buffer_.erase(0, position_);
    position_ = 0;
    int errorCode = 0;
    const std::string_view block = source_.NextBlock(errorCode);
    if (errorCode != 0) throw EInOutError(errorCode, sourceName_);
    if (block.empty()) {
        ended_ = true;
        return false;
    }
    if (!started_) {
        started_ = true;
        // A byte-order mark that spreadsheet programs put before UTF-8 text.
        const std::string_view bom = "\xEF\xBB\xBF";
        buffer_.append(block.substr(block.substr(0, 3) == bom ? 3 : 0));
        return true;
    }
    buffer_.append(block);
    return true;
}

// Where the record beginning at `from` ends: at the first LF outside quoted
// fields (complete), or at the end of the buffer (complete only when the data
// have ended). Before the separator is known both ',' and ';' begin fields.
std::size_t TCatalogueReader::RecordEnd(std::size_t from, bool& complete, bool anySeparator) const {
    const char* begin = buffer_.data() + from;
    const std::size_t size = buffer_.size() - from;
    const char* lf = static_cast<const char*>(std::memchr(begin, '\n', size));
    const std::size_t lineEnd = lf != nullptr ? static_cast<std::size_t>(lf - begin) : size;
    if ((separator_ == TSeparator::Blanks && !anySeparator) || std::memchr(begin, '"', lineEnd) == nullptr) {
        complete = lf != nullptr || ended_;
        return from + lineEnd;
    }
    const char sep = anySeparator ? ',' : SeparatorChar(separator_);
    const char otherSep = anySeparator ? ';' : sep;
    bool fieldStart = true, quoted = false;
    for (std::size_t i = 0; i < size; ++i) {
        const char c = begin[i];
        if (quoted) {
            if (c == '"') {
                if (i + 1 < size && begin[i + 1] == '"') {
                    ++i;
                } else if (i + 1 == size && !ended_) {
                    complete = false;  // a doubled quote may follow in the next block
                    return buffer_.size();
                } else {
                    quoted = false;
                }
            }
            continue;
        }
        if (c == '\n') {
            complete = true;
            return from + i;
        }
        if (c == sep || c == otherSep) {
            fieldStart = true;
        } else if (c == '"' && fieldStart) {
            quoted = true;
        } else if (!IsLineBlank(c)) {
            fieldStart = false;
        }
    }
    complete = ended_;
    return buffer_.size();
}

bool TCatalogueReader::NextRecord(std::string_view& record, long long& line) {
    for (;;) {
        if (position_ == buffer_.size() && !Refill()) return false;
        if (!prepared_ && !DetectFromFirstLine()) continue;
        bool complete = false;
        const std::size_t end = RecordEnd(position_, complete);
        if (!complete) {
            Refill();
            continue;
        }
        std::string_view text(buffer_.data() + position_, end - position_);
        line = line_;
        line_ += std::count(text.begin(), text.end(), '\n');
        if (end < buffer_.size()) {
            ++line_;
            position_ = end + 1;
        } else {
            position_ = end;
        }
        if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
        if (IsSkipped(text, options_.Kind != TCatalogueKind::Columns)) continue;
        record = text;
        return true;
    }
}

// Before the first data line the separator is not known, and with it where
// quoted fields may hold line ends: it comes from the first line that is not
// skipped, taken up to its first LF. Skipped lines are dropped here; false
// when the buffer must grow first.
bool TCatalogueReader::DetectFromFirstLine() {
    const char* begin = buffer_.data() + position_;
    const std::size_t size = buffer_.size() - position_;
    const char* lf = static_cast<const char*>(std::memchr(begin, '\n', size));
    if (lf == nullptr && !ended_) {
        Refill();
        return false;
    }
    std::string_view line(begin, lf != nullptr ? static_cast<std::size_t>(lf - begin) : size);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (IsSkipped(line, options_.Kind != TCatalogueKind::Columns)) {
        position_ += lf != nullptr ? static_cast<std::size_t>(lf - begin) + 1 : size;
        if (lf != nullptr) ++line_;
        return false;
    }
    // The record may go on past this LF inside a quoted field.
    bool complete = false;
    const std::size_t end = RecordEnd(position_, complete, true);
    if (!complete) {
        Refill();
        return false;
    }
    separator_ = DetectSeparator(std::string_view(buffer_).substr(position_, end - position_));
    return true;
}

void TCatalogueReader::Prepare(std::string_view firstLine, long long line) {
    prepared_ = true;
    firstDataLine_ = line;
    switch (options_.Kind) {
    case TCatalogueKind::Columns:
        layout_ = options_.Columns;
        if (options_.Header) {
            std::string reason;
            if (!SplitFields(firstLine, separator_, fields_, scratch_, reason)) Fail(line, reason);
            std::vector<std::string> notes;
            const std::string error = MatchHeader(fields_, firstLine, options_.Columns, layout_, notes);
            if (!error.empty()) Fail(line, error);
            for (const std::string& note : notes) ShowMessage(sourceName_ + ":" + std::to_string(line) + ": " + note);
        }
        break;
    case TCatalogueKind::MecaA:
    case TCatalogueKind::MecaC: {
        const bool c = options_.Kind == TCatalogueKind::MecaC;
        const int kinds[] = {kLon, kLat, kDepth, kStrike, kDip, kRake};
        for (int f = 0; f < 6; ++f) layout_.Set(kinds[f], f, FieldName(ColumnKindName(kinds[f]), f));
        if (c) {
            layout_.Set(kStrike2, 6, FieldName("strike2", 6));
            layout_.Set(kDip2, 7, FieldName("dip2", 7));
            layout_.Set(kRake2, 8, FieldName("rake2", 8));
        } else {
            layout_.Set(kMag, 6, FieldName("mag", 6));
        }
        break;
    }
    }
}

float TCatalogueReader::Angle(int kind, long long line) const {
    const int f = layout_.Field[static_cast<std::size_t>(kind)];
    const std::string& name = layout_.Name[static_cast<std::size_t>(kind)];
    if (static_cast<std::size_t>(f) >= fields_.size()) {
        Fail(line, "column " + name + " missing: the line has " + std::to_string(fields_.size()) + " field" +
                       (fields_.size() == 1 ? "" : "s"));
    }
    const std::string_view text = fields_[static_cast<std::size_t>(f)].Text;
    if (text.empty()) Fail(line, "column " + name + " is empty");
    float value = 0;
    switch (ReadSingleNumber(text, value)) {
    case TNumberRead::Valid: return value;
    case TNumberRead::Invalid: Fail(line, "column " + name + ": '" + std::string(text) + "' is not a number");
    case TNumberRead::TooLarge:
        Fail(line, "column " + name + ": '" + std::string(text) + "' is too large for single precision");
    }
    return value;
}

void TCatalogueReader::Carry(TCatalogueRun& run, TCatalogueEntry& e, int kind, std::string_view text) const {
    if (text.empty()) return;
    const std::size_t slot = TCatalogueRun::Slot(kind);
    e.Start[slot] = static_cast<std::uint32_t>(run.Texts.size());
    e.Length[slot] = static_cast<std::uint32_t>(text.size());
    run.Texts.append(text);
}

void TCatalogueReader::ParseRecord(std::string_view record, long long line, TCatalogueRun& run) {
    std::string reason;
    if (!SplitFields(record, separator_, fields_, scratch_, reason)) Fail(line, reason);
    if (separator_ != TSeparator::Blanks && fields_.size() == 1) {
        Fail(line, std::string("no '") + SeparatorChar(separator_) + "' between the fields, as on line " +
                       std::to_string(firstDataLine_));
    }
    TCatalogueEntry& e = run.Entries.emplace_back();
    e.Length.fill(kAbsent);
    e.Line = line;
    e.Strike = Angle(kStrike, line);
    e.Dip = Angle(kDip, line);
    e.Rake = Angle(kRake, line);
    if (options_.Kind == TCatalogueKind::Columns) {
        for (int k = kFirstCarried; k < kColumnKinds; ++k) {
            const int f = layout_.Field[static_cast<std::size_t>(k)];
            if (f >= 0 && static_cast<std::size_t>(f) < fields_.size())
                Carry(run, e, k, fields_[static_cast<std::size_t>(f)].Text);
        }
        return;
    }
    const bool c = options_.Kind == TCatalogueKind::MecaC;
    if (c) {
        e.Strike2 = Angle(kStrike2, line);
        e.Dip2 = Angle(kDip2, line);
        e.Rake2 = Angle(kRake2, line);
        e.HasSecond = true;
    }
    const std::size_t magField = c ? 9 : 6;
    if (fields_.size() <= magField + (c ? 1 : 0)) {
        Fail(line, std::string(c ? "mantissa and exponent" : "mag") + " missing: the line has " +
                       std::to_string(fields_.size()) + " fields, a meca-" + (c ? "c" : "a") + " line at least " +
                       std::to_string(magField + (c ? 2 : 1)));
    }
    for (int k : {kLon, kLat, kDepth}) {
        const std::string_view text = fields_[static_cast<std::size_t>(layout_.Field[static_cast<std::size_t>(k)])].Text;
        if (!IsNumberText(text))
            Fail(line, "column " + layout_.Name[static_cast<std::size_t>(k)] + ": '" + std::string(text) + "' is not a number");
        Carry(run, e, k, text);
    }
    const std::string_view mag = fields_[magField].Text;
    if (!c) {
        if (!IsNumberText(mag)) Fail(line, "column mag (field 7): '" + std::string(mag) + "' is not a number");
        Carry(run, e, kMag, mag);
    } else {
        // The moment as mantissa and exponent in dyne-cm; an exponent of 0
        // makes the mantissa the magnitude itself, as the meca programs read it.
        float mantissa = 0, exponent = 0;
        if (ReadSingleNumber(mag, mantissa) != TNumberRead::Valid)
            Fail(line, "column mantissa (field 10): '" + std::string(mag) + "' is not a number");
        const std::string_view exponentText = fields_[10].Text;
        if (ReadSingleNumber(exponentText, exponent) != TNumberRead::Valid)
            Fail(line, "column exponent (field 11): '" + std::string(exponentText) + "' is not a number");
        if (exponent == 0) {
            Carry(run, e, kMag, mag);
        } else {
            if (!(mantissa > 0)) Fail(line, "column mantissa (field 10): '" + std::string(mag) + "' is not positive");
            // Moment magnitude of a moment in dyne-cm (Hanks and Kanamori).
            const double mw = (std::log10(static_cast<double>(mantissa)) + std::trunc(exponent) - 16.1) * 2.0 / 3.0;
            // Room for every finite double: a huge exponent gives a long text.
            char text[400];
            const int n = std::snprintf(text, sizeof text, "%.2f", mw);
            Carry(run, e, kMag, std::string_view(text, static_cast<std::size_t>(n)));
        }
    }
    // Optional plot position (two numbers), then the title: the rest of the line.
    std::size_t titleField = magField + (c ? 2 : 1);
    if (fields_.size() >= titleField + 2 && IsNumberText(fields_[titleField].Text) &&
        IsNumberText(fields_[titleField + 1].Text)) {
        titleField += 2;
    }
    if (titleField < fields_.size()) {
        std::string_view title = fields_[titleField].Text;
        if (separator_ == TSeparator::Blanks) {
            title = record.substr(fields_[titleField].Offset);
            while (!title.empty() && static_cast<unsigned char>(title.back()) <= ' ') title.remove_suffix(1);
        }
        Carry(run, e, kId, title);
    }
}

bool TCatalogueReader::ReadRun(TCatalogueRun& run, std::size_t maxRecords) {
    run.Entries.clear();
    run.Texts.clear();
    std::string_view record;
    long long line = 0;
    while (run.Entries.size() < maxRecords && NextRecord(record, line)) {
        if (!prepared_) {
            Prepare(record, line);
            if (options_.Kind == TCatalogueKind::Columns && options_.Header) continue;
        }
        ParseRecord(record, line, run);
        ++records_;
    }
    return !run.Entries.empty();
}

}  // namespace pelvaro::formats
