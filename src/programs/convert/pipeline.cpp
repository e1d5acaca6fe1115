// The converter's run of the core.
#include "pipeline.h"

#include <algorithm>
#include <string>
#include <vector>

#include "files/input_reader.h"
#include "platform/errors.h"
#include "platform/extended.h"
#include "platform/file_access.h"
#include "platform/file_system.h"
#include "platform/messages.h"
#include "platform/parts.h"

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
               TDataSet& set) {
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
void RunPasses(TDataSet& set, TGridCells& grid, int threads, TRoutes routes) {
    const std::int32_t count = set.DataCount;
    const int parts = std::min(threads, static_cast<int>(count / kMinRecordsPerThread));
    if (parts < 2) {
        ShowInputAngles(set, grid, routes);
        ComputeFaultPlanes(set, grid, routes);
        ComputeSlipLines(set, grid, routes);
        return;
    }
    RunPartsInOrder(static_cast<std::size_t>(parts), 3, [&set, &grid, count, parts, routes](std::size_t p, int pass) {
        const auto [first, last] = PartRange(count, p, static_cast<std::size_t>(parts));
        if (pass == 0) {
            InitFloatingPoint();
            ShowInputAngles(set, grid, first, last, routes);
        }
        if (pass == 1) ComputeFaultPlanes(set, grid, first, last, routes);
        if (pass == 2) ComputeSlipLines(set, grid, first, last, routes);
    });
}

}  // namespace pelvaro::convert
