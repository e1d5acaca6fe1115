// The converter's run of the core.
#include "pipeline.h"

#include <algorithm>
#include <exception>
#include <functional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "files/input_reader.h"
#include "platform/errors.h"
#include "platform/extended.h"
#include "platform/file_access.h"
#include "platform/file_system.h"
#include "platform/messages.h"

namespace pelvaro::convert {

namespace {

constexpr std::size_t kReadChunk = 64 * 1024;

// Reads the rest of the file into text; returns the error number of a failed
// read (0 when all went well).
int ReadWhole(TFileHandle& file, std::string& text) {
    std::size_t used = 0;
    for (;;) {
        text.resize(used + kReadChunk);
        const TReadResult r = file.Read(text.data() + used, kReadChunk);
        if (r.ErrorCode != 0) return r.ErrorCode;
        if (r.Count == 0) break;
        used += r.Count;
    }
    text.resize(used);
    return 0;
}

}  // namespace

// The counting pass and the value pass, as Open runs them. A regular file is
// read by name, twice, on one thread; with more threads it is opened once and
// held against writers while both passes read it at offsets, each pass split
// into runs of records. Standard input, a pipe or a device is read once into
// memory, since a second read would find nothing.
void LoadInput(const TOptions& options, const TConverterStreams& streams, int threads, TRoutes routes,
               TDataSet& set, std::string* heldText) {
    const std::string& path = options.Input;
    const TPathInfo info = path == "-" ? TPathInfo{} : PathInfoOf(path);
    const bool readByName = path != "-" && info.Kind != TPathKind::Other;
    if (readByName) {
        if (threads >= 2 && info.Kind == TPathKind::Regular) {
            TFileHandle file = TFileHandle::OpenForReading(path);
            if (file.Kind() == TFileKind::Regular) {
                const std::size_t size = static_cast<std::size_t>(info.Size);
                TRecordRuns runs;
                const std::int32_t count = CountRecordsInFile(file, size, threads, runs, routes);
                ResizeData(set, count);
                set.DataCount = count;
                ReadRecordsFromFile(file, size, count, set.Data, runs, routes);
                file.Close();
                return;
            }
        }
        const std::int32_t count = CountRecords(path, routes);
        ResizeData(set, count);
        set.DataCount = count;
        ReadRecords(path, count, set.Data, routes);
        return;
    }
    std::string name = path == "-" ? std::string(kStandardInput) : path;
    TFileHandle file = path == "-" ? TFileHandle::Borrow(streams.Input, name) : TFileHandle::OpenForReading(path);
    std::string text;
    if (const int error = ReadWhole(file, text); error != 0) throw EInOutError(error, file.Path());
    file.Close();
    TRecordRuns runs;
    const std::int32_t count = CountRecordsInText(text, name, threads, runs, routes);
    ResizeData(set, count);
    set.DataCount = count;
    ReadRecordsFromText(text, name, count, set.Data, runs, routes);
    if (heldText != nullptr) *heldText = std::move(text);
}

// Fewer records than this per thread are not worth a thread.
constexpr std::int32_t kMinRecordsPerThread = 4096;

// The three passes over the data set, on up to `threads` threads, each taking
// a consecutive run of records. Every record's results depend on that record
// alone, so only the order of the outcome needs care: one thread runs the
// passes one after the other over all records, so the first failure in that
// order (pass by pass, record by record) is the one reported, and the
// messages of the records before it are shown in record order; nothing after
// it is shown.
void RunPasses(TDataSet& set, TGridCells& grid, int threads, TRoutes routes, const TRecordPlaces* places) {
    const std::int32_t count = set.DataCount;
    const int parts = std::min(threads, static_cast<int>(count / kMinRecordsPerThread));
    if (parts < 2 && places != nullptr) {
        // Messages and a failure are given again with their places.
        std::exception_ptr failure;
        bool messages = false;
        {
            TMessageCollector collector;
            try {
                ShowInputAngles(set, grid, routes);
                ComputeFaultPlanes(set, grid, routes);
                ComputeSlipLines(set, grid, routes);
            } catch (...) {
                failure = std::current_exception();
            }
            messages = !collector.Messages.empty();
        }
        if (failure || messages) ReplayWithPlaces(*places, 1, count, failure);
        return;
    }
    if (parts < 2) {
        ShowInputAngles(set, grid, routes);
        ComputeFaultPlanes(set, grid, routes);
        ComputeSlipLines(set, grid, routes);
        return;
    }
    constexpr int kPasses = 3;
    struct TPart {
        std::int32_t First = 0, Last = 0;
        std::exception_ptr Failure[kPasses];
        std::vector<std::string> Messages[kPasses];
    };
    std::vector<TPart> work(static_cast<std::size_t>(parts));
    for (int p = 0; p < parts; ++p) {
        work[static_cast<std::size_t>(p)].First = static_cast<std::int32_t>(1 + std::int64_t{count} * p / parts);
        work[static_cast<std::size_t>(p)].Last = static_cast<std::int32_t>(std::int64_t{count} * (p + 1) / parts);
    }
    auto run = [&set, &grid, routes](TPart& part) {
        InitFloatingPoint();
        for (int pass = 0; pass < kPasses; ++pass) {
            TMessageCollector collector;
            try {
                if (pass == 0) ShowInputAngles(set, grid, part.First, part.Last, routes);
                if (pass == 1) ComputeFaultPlanes(set, grid, part.First, part.Last, routes);
                if (pass == 2) ComputeSlipLines(set, grid, part.First, part.Last, routes);
            } catch (...) {
                part.Failure[pass] = std::current_exception();
            }
            part.Messages[pass] = std::move(collector.Messages);
            if (part.Failure[pass]) return;
        }
    };
    {
        std::vector<std::jthread> helpers;
        helpers.reserve(work.size() - 1);
        std::size_t started = 1;
        try {
            for (; started < work.size(); ++started) helpers.emplace_back(run, std::ref(work[started]));
        } catch (const std::system_error&) {
            // No thread to be had: this thread takes the remaining parts.
        }
        run(work[0]);
        for (std::size_t p = started; p < work.size(); ++p) run(work[p]);
    }
    // The main thread's own state as after the passes on one thread.
    ClearFloatingPointErrors();
    for (int pass = 0; pass < kPasses; ++pass) {
        for (TPart& part : work) {
            if (places != nullptr && (part.Failure[pass] || !part.Messages[pass].empty())) {
                ReplayWithPlaces(*places, part.First, part.Last, part.Failure[pass]);
                continue;
            }
            for (const std::string& message : part.Messages[pass]) ShowMessage(message);
            if (part.Failure[pass]) std::rethrow_exception(part.Failure[pass]);
        }
    }
}

}  // namespace pelvaro::convert
