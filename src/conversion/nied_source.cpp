// The NIED input as a record source: the counting pass and the value pass of
// the specified reader over the whole input, then the engine's passes over
// the whole data set, before any output is opened.
#include <memory>
#include <string>
#include <vector>

#include "conversion/input_layouts.h"
#include "files/input_reader.h"
#include "platform/errors.h"
#include "platform/file_access.h"
#include "platform/file_system.h"

namespace pelvaro::conversion {

namespace {

// Blocks of the copy of standard input: the larger blocks of the byte
// sources leave the process about a MB more at its peak.
constexpr std::size_t kCopyBlock = 64 * 1024;

class TNiedSource final : public TRecordSource {
public:
    explicit TNiedSource(TInputRequest request)
        : request_(std::move(request)), name_(InputName(request_.Path)) {}

    const std::string& Name() const override { return name_; }
    bool Loaded() const override { return true; }
    bool Repeatable() const override { return true; }
    void Restart() override { given_ = false; }
    TDataSet* DataSet() override { return &set_; }
    bool CarriesFields() const override { return false; }
    formats::TWriterSource Describe() const override {
        formats::TWriterSource source;
        source.Name = name_;
        return source;
    }
    bool NextRun(TSourceRun& run) override {
        if (given_) return false;
        given_ = true;
        run = TSourceRun{};
        run.Given = &set_;
        run.Passed = true;
        return true;
    }

    // The line of record i, found again in the input only for a message
    // (once for all of them).
    std::string PlaceOf(const TSourceRun&, std::int32_t i, int, bool) const override {
        if (!linesRead_) {
            linesRead_ = true;
            try {
                lines_ = held_.IsOpen() ? LinesOfRecordsInFile(held_, name_) : LinesOfRecords(request_.Path);
            } catch (const EPelvaroError&) {
            }
        }
        const auto k = static_cast<std::size_t>(i);
        return k < lines_.size() ? name_ + ":" + std::to_string(lines_[k]) : name_;
    }

    // A regular file is read by name, twice, on one thread; with more
    // threads it is opened once and held against writers while both passes
    // read it at offsets, each pass split into runs of records. Standard
    // input, a pipe or a device is read once into a temporary copy, since a
    // second read would find nothing.
    void Load(const TSourceNeeds& needs) override {
        const std::string& path = request_.Path;
        const TPathInfo info = path == "-" ? TPathInfo{} : PathInfoOf(path);
        const bool readByName = path != "-" && info.Kind != TPathKind::Other;
        if (readByName) {
            if (needs.Threads >= 2 && info.Kind == TPathKind::Regular) {
                TFileHandle file = TFileHandle::OpenForReading(path);
                if (file.Kind() == TFileKind::Regular) {
                    const std::size_t size = static_cast<std::size_t>(info.Size);
                    TRecordRuns runs;
                    const std::int32_t count = CountRecordsInFile(file, size, needs.Threads, runs);
                    ResizeData(set_, count);
                    set_.DataCount = count;
                    ReadRecordsFromFile(file, size, count, set_.Data, runs);
                    file.Close();
                    return;
                }
            }
            const std::int32_t count = CountRecords(path);
            ResizeData(set_, count);
            set_.DataCount = count;
            ReadRecords(path, count, set_.Data);
            return;
        }
        // Standard input, a pipe or a device is read from its temporary copy
        // as a regular file, so that memory stays that of a file's conversion.
        TFileHandle file =
            path == "-" ? TFileHandle::Borrow(request_.Descriptor, name_) : TFileHandle::OpenForReading(path);
        std::size_t size = 0;
        held_ = CopyIntoTemporaryFile(file, request_, name_, size, kCopyBlock);
        file.Close();
        TRecordRuns runs;
        const std::int32_t count = CountRecordsInFile(held_, size, needs.Threads, runs, name_);
        ResizeData(set_, count);
        set_.DataCount = count;
        ReadRecordsFromFile(held_, size, count, set_.Data, runs, name_);
    }

private:
    TInputRequest request_;
    std::string name_;
    TDataSet set_;
    bool given_ = false;  // the one run went out in this pass
    TFileHandle held_;    // the copy of an input read once (standard input, a pipe)
    mutable std::vector<long long> lines_;
    mutable bool linesRead_ = false;
};

}  // namespace

std::unique_ptr<TRecordSource> MakeNiedSource(const TInputRequest& request) {
    return std::make_unique<TNiedSource>(request);
}

}  // namespace pelvaro::conversion
