// The output file writer. Lines are formed into a 128-byte buffer that is
// handed to the file whenever it is full and once more at the end; for a
// character device every completed line is handed over at once. The first
// failed write ends the save: the rest is dropped and the file is closed.
#include "files/output_writer.h"

#include <cstddef>
#include <cstring>

#include "faultdata/number_text.h"
#include "platform/file_access.h"

namespace pelvaro {

namespace {

constexpr std::size_t kOutputBlock = 128;
// Four numbers of at most kMaxNumberText characters, five blanks, the sense
// letter and the line end.
constexpr std::size_t kMaxLine = 4 * kMaxNumberText + 5 + 1 + 2;

// "%6.1f %4.1f %6.1f %4.1f  %s" of Faz, Fpl, Saz, Spl and Sense by the file
// number rule, then CR LF.
std::size_t FormatLine(const TDat& d, char* out) {
    char* p = out;
    p += FormatFileNumber(d.Faz, 6, p);
    *p++ = ' ';
    p += FormatFileNumber(d.Fpl, 4, p);
    *p++ = ' ';
    p += FormatFileNumber(d.Saz, 6, p);
    *p++ = ' ';
    p += FormatFileNumber(d.Spl, 4, p);
    *p++ = ' ';
    *p++ = ' ';
    const std::string_view sense = d.SenseText();
    for (char c : sense) *p++ = c;
    *p++ = '\r';
    *p++ = '\n';
    return static_cast<std::size_t>(p - out);
}

class TBlockOutput {
public:
    explicit TBlockOutput(TFileHandle& file) : file_(file), handEachLine_(file.Kind() == TFileKind::CharacterDevice) {}

    void PutLine(const char* text, std::size_t size) {
        while (size > 0) {
            const std::size_t room = kOutputBlock - used_;
            const std::size_t n = size < room ? size : room;
            std::memcpy(buffer_ + used_, text, n);
            used_ += n;
            text += n;
            size -= n;
            if (used_ == kOutputBlock) Flush();
        }
        if (handEachLine_) Flush();
    }

    void Flush() {
        if (used_ == 0) return;
        const std::size_t n = used_;
        used_ = 0;
        file_.Write(buffer_, n);
    }

private:
    TFileHandle& file_;
    bool handEachLine_;
    char buffer_[kOutputBlock];
    std::size_t used_ = 0;
};

}  // namespace

void WriteRecords(TFileHandle& file, const TDataSet& set) {
    TBlockOutput output(file);
    char line[kMaxLine];
    for (std::int32_t i = 1; i <= set.DataCount; ++i) {
        output.PutLine(line, FormatLine(set.Data[static_cast<std::size_t>(i)], line));
    }
    output.Flush();
}

void WriteRecords(const std::string& fileName, const TDataSet& set) {
    TFileHandle file = TFileHandle::CreateForWriting(fileName);
    WriteRecords(file, set);
    file.Close();
}

}  // namespace pelvaro
