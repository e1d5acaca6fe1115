// Fuzz target of the reader's passes on several threads. The bytes are put
// between two stretches of plain records so that the text is large enough to
// be split into two runs and the split (the first line start after half the
// text) falls inside the bytes, or just after them where a reading block
// ends. The passes in runs, over
// the text in memory and over a file, must give what one pass gives: the same
// count or the same error (number, line, token), and the same angles of every
// record. Any disagreement aborts.
#include <fcntl.h>
#include <unistd.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "faultdata/fault_data.h"
#include "files/input_reader.h"
#include "platform/errors.h"
#include "platform/extended.h"
#include "platform/file_access.h"
#include "support/temp_folder.h"

namespace {

using pelvaro::EInOutError;
using pelvaro::EOverflow;
using pelvaro::TDat;
using pelvaro::TDatArray;
using pelvaro::TRecordRuns;

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "reader runs fuzzer: %s\n", what.c_str());
    std::fflush(stderr);
    std::abort();
}

void Require(bool condition, const std::string& what) {
    if (!condition) Fail(what);
}

// Half of the text at least: two runs need twice the bytes one thread takes.
constexpr std::size_t kStretch = 256 * 1024 + 6;
constexpr std::size_t kBlockBoundary = 256 * 1024;

struct TOutcome {
    bool Failed = false;
    std::int32_t Count = 0;
    int Code = 0;
    long long Line = 0;
    std::string Token;

    bool operator==(const TOutcome&) const = default;
};

template <class Pass>
TOutcome Count(Pass pass) {
    TOutcome o;
    try {
        o.Count = pass();
    } catch (const EInOutError& e) {
        o.Failed = true;
        o.Code = e.ErrorCode();
        o.Line = e.Line();
        o.Token = e.Token();
    }
    return o;
}

// The angles the value pass stores, or what it raised.
template <class Pass>
std::string Values(std::int32_t count, Pass pass) {
    TDatArray data(static_cast<std::size_t>(count) + 1);
    try {
        pass(data);
    } catch (const EOverflow&) {
        return "overflow";
    } catch (const EInOutError& e) {
        return "error " + std::to_string(e.ErrorCode());
    }
    std::string bits;
    bits.reserve(data.size() * 12);
    for (const TDat& d : data) {
        for (const float v : {d.Strike, d.Dip, d.Rake}) {
            const auto b = std::bit_cast<std::uint32_t>(v);
            bits.append(reinterpret_cast<const char*>(&b), sizeof b);
        }
    }
    return bits;
}

std::string Describe(const TOutcome& o) {
    return o.Failed ? "error " + std::to_string(o.Code) + " on line " + std::to_string(o.Line) + " at '" + o.Token + "'"
                    : std::to_string(o.Count) + " records";
}

std::string gFilePath;

void WriteFile(const std::string& text) {
    const int fd = ::open(gFilePath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    Require(fd >= 0, "cannot create " + gFilePath);
    for (std::size_t done = 0; done < text.size();) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        Require(n > 0, "cannot write " + gFilePath);
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
}

// bytes bytes holding one record: its numbers first and a line of blanks
// after them, or blanks first and the record's line last.
std::string Stretch(const std::string& record, std::size_t bytes, bool recordFirst) {
    const std::string blanks(bytes - record.size() - 1, ' ');
    return recordFirst ? record + blanks + "\n" : blanks + record + "\n";
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    pelvaro::InitFloatingPoint();
    // Removed when the program ends.
    static const pelvaro::testing::TTempFolder files = pelvaro::testing::TTempFolder::InMemory();
    gFilePath = files.Path("input.txt");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    if (size > 8192) return 0;
    const std::string_view input(reinterpret_cast<const char*>(bytes), size);
    std::size_t sum = 0;
    for (const unsigned char c : input) sum += c;

    // Two layouts, by the sum of the bytes. Either half the text lies inside
    // the bytes, j bytes before their end: kStretch bytes before them and as
    // many after them, plus their length less twice j. Or the bytes end just
    // before a line start at the end of a reading block, and half the text
    // lies on the line end there: the second run then begins where the first
    // run's last block ends. The stretches hold one record each, in a line
    // of blanks: quick to read, and still a block boundary to cross.
    std::string text;
    if (sum % 4 != 0) {
        const std::size_t j = sum % (size + 1);
        text = Stretch("1 2 3", kStretch, true);
        text += input;
        text += Stretch("4 5 6", kStretch + size - 2 * j, false);
    } else {
        // A multiple of the reading block past kStretch.
        const std::size_t runStart = 2 * kBlockBoundary;
        text = Stretch("1 2 3", runStart - 1 - size, true);
        text += input;
        text += '\n';
        text += Stretch("4 5 6", runStart - 2, false);  // the text's half is runStart - 1
    }

    const std::string name = gFilePath;

    const TOutcome one = Count([&] { return pelvaro::CountRecordsInText(text, name); });
    TRecordRuns textRuns;
    const TOutcome inRuns = Count([&] { return pelvaro::CountRecordsInText(text, name, 2, textRuns); });
    Require(inRuns == one, "in memory, runs give " + Describe(inRuns) + ", one pass " + Describe(one));

    WriteFile(text);
    pelvaro::TFileHandle file = pelvaro::TFileHandle::OpenForReading(gFilePath);
    TRecordRuns fileRuns;
    const TOutcome fromFile = Count([&] { return pelvaro::CountRecordsInFile(file, text.size(), 2, fileRuns); });
    Require(fromFile == one, "from the file, runs give " + Describe(fromFile) + ", one pass " + Describe(one));

    if (!one.Failed) {
        // What the joining of the runs relies on: each run begins at a line
        // start where one pass begins a record, after the runs before it.
        for (const TRecordRuns* runs : {&textRuns, &fileRuns}) {
            if (runs == &fileRuns && fileRuns.Start == textRuns.Start && fileRuns.FirstRecord == textRuns.FirstRecord)
                break;  // checked already
            Require(!runs->Start.empty() && runs->Start.size() == runs->FirstRecord.size() && runs->Start[0] == 0 &&
                        runs->FirstRecord[0] == 1,
                    "the first run does not begin the text");
            for (std::size_t k = 1; k < runs->Start.size(); ++k) {
                const std::size_t start = runs->Start[k];
                const std::int32_t first = runs->FirstRecord[k];
                Require(start > runs->Start[k - 1] && start < text.size() && text[start - 1] == '\n' &&
                            first > runs->FirstRecord[k - 1] && first <= one.Count + 1,
                        "run " + std::to_string(k) + " out of order or not at a line start");
                const std::string_view all = text;
                const TOutcome before = Count([&] { return pelvaro::CountRecordsInText(all.substr(0, start), name); });
                const TOutcome rest = Count([&] { return pelvaro::CountRecordsInText(all.substr(start), name); });
                Require(!before.Failed && before.Count == first - 1 && !rest.Failed && rest.Count == one.Count - first + 1,
                        "run " + std::to_string(k) + " does not begin where one pass begins record " +
                            std::to_string(first));
            }
        }
        const std::string expected =
            Values(one.Count, [&](TDatArray& d) { pelvaro::ReadRecordsFromText(text, name, one.Count, d); });
        Require(Values(one.Count,
                       [&](TDatArray& d) {
                           pelvaro::ReadRecordsFromText(text, name, one.Count, d, textRuns);
                       }) == expected,
                "in memory, the value pass in runs stores other angles");
        Require(Values(one.Count,
                       [&](TDatArray& d) {
                           pelvaro::ReadRecordsFromFile(file, text.size(), one.Count, d, fileRuns);
                       }) == expected,
                "from the file, the value pass in runs stores other angles");
    }
    file.Close();
    pelvaro::ClearFloatingPointErrors();
    return 0;
}
