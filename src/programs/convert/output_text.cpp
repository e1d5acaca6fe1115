// The texts the converter writes.
#include "output_text.h"

#include <algorithm>
#include <memory>

#include "faultdata/number_text.h"
#include "files/output_writer.h"
#include "platform/parts.h"

namespace pelvaro::convert {

namespace {

// Records per chunk of output lines formed by one thread: about 1 MB of text.
constexpr std::int32_t kRecordsPerChunk = 32768;

}  // namespace

void WriteRecordsOnThreads(TFileHandle& file, const TDataSet& set, int threads, TRoutes routes) {
    const std::int32_t count = set.DataCount;
    const int parts = std::min(threads, static_cast<int>(count / kRecordsPerChunk) + 1);
    struct TChunk {
        std::unique_ptr<char[]> Text{new char[static_cast<std::size_t>(kRecordsPerChunk) * kMaxRecordLine]};
        std::size_t Size = 0;
    };
    std::vector<TChunk> chunks(static_cast<std::size_t>(parts));
    for (std::int64_t first = 1; first <= count; first += std::int64_t{kRecordsPerChunk} * parts) {
        auto form = [&](std::size_t p) {
            TChunk& chunk = chunks[p];
            chunk.Size = 0;
            const std::int64_t from = first + std::int64_t{kRecordsPerChunk} * static_cast<std::int64_t>(p);
            const std::int64_t to = std::min<std::int64_t>(from + kRecordsPerChunk - 1, count);
            for (std::int64_t i = from; i <= to; ++i)
                chunk.Size += FormatRecordLine(set.Data[static_cast<std::size_t>(i)], chunk.Text.get() + chunk.Size, routes);
        };
        RunOnThreads(chunks.size(), form);
        for (const TChunk& chunk : chunks) file.Write(chunk.Text.get(), chunk.Size);
        // The disk takes these lines while the next ones are formed.
        file.StartWriteBack();
    }
}

}  // namespace pelvaro::convert
