// The catalogue reader. Bytes come in blocks; a record is a line, or in a
// comma or semicolon table a line whose quoted fields may hold line ends.
// Only the unfinished record is kept between blocks, so memory stays at a
// block plus a run of records whatever the size of the file.
#include "formats/catalogue_reader.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "files/input_reader.h"
#include "platform/errors.h"
#include "platform/messages.h"

namespace pelvaro::formats {

namespace {

bool IsLineBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

constexpr char kEndOfData = 26;

// Line ends in a record's text (inside quoted fields): LF, CR LF, a lone CR.
long long CountLineEnds(std::string_view text) {
    long long n = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n') ++n;
        if (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')) ++n;
    }
    return n;
}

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

void TReadBuffer::Resize(std::size_t capacity) {
    if (capacity == capacity_) return;
    if (capacity == 0) {
        std::free(data_);
        data_ = nullptr;
        capacity_ = 0;
        return;
    }
    void* grown = std::realloc(data_, capacity);
    if (grown == nullptr) throw std::bad_alloc();
    data_ = static_cast<char*>(grown);
    capacity_ = capacity;
}

void TReadBuffer::Reserve(std::size_t capacity) {
    if (capacity > capacity_) Resize(capacity);
}

void TReadBuffer::Append(std::string_view bytes) {
    if (bytes.empty()) return;
    Reserve(size_ + bytes.size());
    std::memcpy(data_ + size_, bytes.data(), bytes.size());
    size_ += bytes.size();
}

void TReadBuffer::ErasePrefix(std::size_t n) {
    if (n == 0) return;
    std::memmove(data_, data_ + n, size_ - n);
    size_ -= n;
}

TCatalogueReader::TCatalogueReader(TByteSource& source, std::string sourceName, TCatalogueOptions options)
    : source_(source), sourceName_(std::move(sourceName)), options_(std::move(options)) {}

void TCatalogueReader::Fail(long long line, const std::string& detail) const {
    throw ECatalogueError(sourceName_, line, detail);
}

bool TCatalogueReader::Refill() {
    if (ended_) return false;
    // What was taken goes; a buffer grown for a long record shrinks again.
    buffer_.ErasePrefix(position_);
    scan_ -= position_;
    detect_ = detect_ > position_ ? detect_ - position_ : 0;
    position_ = 0;
    if (buffer_.capacity() > 2 * (buffer_.size() + kByteBlock) + (std::size_t{1} << 20)) buffer_.ShrinkToFit();
    int errorCode = 0;
    std::string_view block = source_.NextBlock(errorCode);
    if (errorCode != 0) throw EInOutError(errorCode, sourceName_);
    if (block.empty()) ended_ = true;
    // A byte 26 (Ctrl-Z) ends the data, as for the input reader.
    if (const void* z = std::memchr(block.data(), kEndOfData, block.size()); z != nullptr) {
        block = block.substr(0, static_cast<std::size_t>(static_cast<const char*>(z) - block.data()));
        ended_ = true;
    }
    // Grown in steps of an eighth: a long record costs little more than itself.
    if (buffer_.size() + block.size() > buffer_.capacity())
        buffer_.Reserve(buffer_.size() + block.size() + std::max(buffer_.size() / 8, kByteBlock));
    buffer_.Append(block);
    if (!bomChecked_) {
        // A byte-order mark that spreadsheet programs put before UTF-8 text,
        // also when its bytes come in more than one read.
        const std::string_view bom = "\xEF\xBB\xBF";
        const std::size_t n = std::min(buffer_.size(), bom.size());
        if (buffer_.View().substr(0, n) != bom.substr(0, n)) {
            bomChecked_ = true;
        } else if (n == bom.size()) {
            buffer_.ErasePrefix(bom.size());
            bomChecked_ = true;
        } else if (ended_) {
            bomChecked_ = true;
        }
    }
    return !block.empty();
}

void TCatalogueReader::ResetScan() {
    scan_ = position_;
    quoted_ = false;
    fieldStart_ = true;
}

// Scans the record that begins at position_ on from where the last scan of
// it stopped, so that each byte is looked at once however many blocks the
// record takes. A record ends at the first line end (LF, CR LF, or a CR
// alone as in old Mac files) outside quoted fields; quoted fields exist only
// in comma and semicolon tables, and before the separator is known
// (anySeparator) both ',' and ';' begin fields. True with end_ and
// lineEndSize_ once the end is in the buffer (or the data have ended).
bool TCatalogueReader::ScanRecord(bool anySeparator) {
    const bool quotes = separator_ != TSeparator::Blanks || anySeparator;
    const char sep = anySeparator ? ',' : SeparatorChar(separator_);
    const char otherSep = anySeparator ? ';' : sep;
    const char* data = buffer_.data();
    const std::size_t size = buffer_.size();
    for (std::size_t i = scan_; i < size; ++i) {
        const char c = data[i];
        if (quoted_) {
            if (c == '"') {
                if (i + 1 == size && !ended_) {
                    scan_ = i;  // a doubled quote may follow in the next block
                    return false;
                }
                if (i + 1 < size && data[i + 1] == '"') {
                    ++i;
                } else {
                    quoted_ = false;
                }
            }
            continue;
        }
        if (c == '\n' || c == '\r') {
            if (c == '\r' && i + 1 == size && !ended_) {
                scan_ = i;  // an LF may follow
                return false;
            }
            end_ = i;
            lineEndSize_ = c == '\r' && i + 1 < size && data[i + 1] == '\n' ? 2 : 1;
            return true;
        }
        if (!quotes) continue;
        if (c == sep || c == otherSep) {
            fieldStart_ = true;
        } else if (c == '"' && fieldStart_) {
            quoted_ = true;
        } else if (!IsLineBlank(c)) {
            fieldStart_ = false;
        }
    }
    scan_ = size;
    if (!ended_) return false;
    end_ = size;
    lineEndSize_ = 0;
    return true;
}

bool TCatalogueReader::NextRecord(std::string_view& record, long long& line) {
    for (;;) {
        if (!bomChecked_) {
            Refill();
            continue;
        }
        if (position_ == buffer_.size() && !Refill()) {
            if (position_ == buffer_.size()) return false;
        }
        if (!detected_ && !DetectFromFirstLine()) continue;
        if (!ScanRecord(false)) {
            Refill();
            continue;
        }
        std::string_view text(buffer_.data() + position_, end_ - position_);
        line = line_;
        line_ += CountLineEnds(text) + (lineEndSize_ > 0 ? 1 : 0);
        position_ = end_ + lineEndSize_;
        ResetScan();
        if (IsSkipped(text, options_.Kind != TCatalogueKind::Columns)) continue;
        record = text;
        return true;
    }
}

// Before the first data line the separator is not known, and with it where
// quoted fields may hold line ends: it comes from the first line that is not
// skipped. Skipped lines are dropped here; false when the buffer must grow
// first. Each byte is looked at once here too (detect_ goes on where the
// last look stopped).
bool TCatalogueReader::DetectFromFirstLine() {
    if (detect_ < position_) detect_ = position_;
    const char* data = buffer_.data();
    std::size_t i = detect_;
    while (i < buffer_.size() && data[i] != '\n' && data[i] != '\r') ++i;
    detect_ = i;
    if (i == buffer_.size() && !ended_) {
        Refill();
        return false;
    }
    if (i + 1 == buffer_.size() && data[i] == '\r' && !ended_) {
        Refill();  // an LF may follow the CR
        return false;
    }
    const std::string_view line(data + position_, i - position_);
    if (IsSkipped(line, options_.Kind != TCatalogueKind::Columns)) {
        const std::size_t lineEnd = i == buffer_.size() ? 0 : data[i] == '\r' && i + 1 < buffer_.size() && data[i + 1] == '\n' ? 2 : 1;
        position_ = i + lineEnd;
        if (lineEnd > 0) ++line_;
        detect_ = position_;
        ResetScan();
        return false;
    }
    // The record may go on past this line end inside a quoted field.
    if (!ScanRecord(true)) {
        Refill();
        return false;
    }
    separator_ = DetectSeparator(buffer_.View().substr(position_, end_ - position_));
    detected_ = true;
    ResetScan();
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
            if (!SplitHeaderFields(firstLine, separator_, fields_, scratch_, reason)) Fail(line, reason);
            std::vector<std::string> notes;
            const std::string error = MatchHeader(fields_, firstLine, options_.Columns, layout_, notes);
            if (!error.empty()) Fail(line, error);
            for (const std::string& note : notes) ShowMessage(sourceName_ + ":" + std::to_string(line) + ": " + note);
            std::vector<TField>().swap(fields_);  // a header of many columns: its fields go
        }
        for (int k = 0; k < kColumnKinds; ++k) keep_ = std::max(keep_, static_cast<std::size_t>(layout_.Field[static_cast<std::size_t>(k)] + 1));
        break;
    case TCatalogueKind::MecaA:
    case TCatalogueKind::MecaC: {
        const bool c = options_.Kind == TCatalogueKind::MecaC;
        keep_ = 16;  // up to the plot position and the title's first field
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
        Fail(line, "column " + name + " missing: the line has " + std::to_string(fieldCount_) + " field" +
                       (fieldCount_ == 1 ? "" : "s"));
    }
    const std::string_view text = fields_[static_cast<std::size_t>(f)].Text;
    if (text.empty()) Fail(line, "column " + name + " is empty");
    float value = 0;
    switch (ReadSingleNumber(text, value)) {
    case TNumberRead::Valid: return value;
    case TNumberRead::Invalid: Fail(line, "column " + name + ": '" + QuotedText(text) + "' is not a number");
    case TNumberRead::TooLarge:
        Fail(line, "column " + name + ": '" + QuotedText(text) + "' is too large for single precision");
    }
    return value;
}

void TCatalogueReader::Carry(TCatalogueRun& run, TCatalogueEntry& e, int kind, std::string_view text) const {
    if (text.empty() || !options_.CarryTexts) return;
    const std::size_t slot = TCatalogueRun::Slot(kind);
    e.Start[slot] = static_cast<std::uint32_t>(run.Texts.size());
    e.Length[slot] = static_cast<std::uint32_t>(text.size());
    run.Texts.append(text);
}

void TCatalogueReader::ParseRecord(std::string_view record, long long line, TCatalogueRun& run) {
    std::string reason;
    if (!SplitFields(record, separator_, fields_, scratch_, reason, keep_, &fieldCount_)) Fail(line, reason);
    if (separator_ != TSeparator::Blanks && fieldCount_ == 1) {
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
                       std::to_string(fieldCount_) + " fields, a meca-" + (c ? "c" : "a") + " line at least " +
                       std::to_string(magField + (c ? 2 : 1)));
    }
    for (int k : {kLon, kLat, kDepth}) {
        const std::string_view text = fields_[static_cast<std::size_t>(layout_.Field[static_cast<std::size_t>(k)])].Text;
        if (!IsNumberText(text))
            Fail(line, "column " + layout_.Name[static_cast<std::size_t>(k)] + ": '" + QuotedText(text) + "' is not a number");
        Carry(run, e, k, text);
    }
    const std::string_view mag = fields_[magField].Text;
    if (!c) {
        if (!IsNumberText(mag)) Fail(line, "column mag (field 7): '" + QuotedText(mag) + "' is not a number");
        Carry(run, e, kMag, mag);
    } else {
        // The moment as mantissa and exponent in dyne-cm; an exponent of 0
        // makes the mantissa the magnitude itself, as the meca programs read it.
        float mantissa = 0, exponent = 0;
        if (ReadSingleNumber(mag, mantissa) != TNumberRead::Valid)
            Fail(line, "column mantissa (field 10): '" + QuotedText(mag) + "' is not a number");
        const std::string_view exponentText = fields_[10].Text;
        if (ReadSingleNumber(exponentText, exponent) != TNumberRead::Valid)
            Fail(line, "column exponent (field 11): '" + QuotedText(exponentText) + "' is not a number");
        if (exponent == 0) {
            Carry(run, e, kMag, mag);
        } else {
            if (!(mantissa > 0)) Fail(line, "column mantissa (field 10): '" + QuotedText(mag) + "' is not positive");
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
