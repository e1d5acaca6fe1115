// Feeds the records of a converted data set to a writer, run by run.
#include "record_stream.h"

#include <algorithm>
#include <atomic>
#include <barrier>
#include <latch>
#include <optional>
#include <exception>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "mechanism/auxiliary_data.h"
#include "output_text.h"
#include "platform/extended.h"
#include "platform/messages.h"

namespace pelvaro::convert {

namespace {

// Records per run that one thread takes: a few MB of text at most.
constexpr std::int32_t kRecordsPerRun = 8192;

struct TRun {
    std::int32_t First = 0, Last = 0;
    TMechanismRun Mechanisms;
    TTextBuffer Text;
    std::vector<std::string> Messages;
    std::exception_ptr Failure;
};

// Derives the mechanisms of the run and, with text, forms its text. Never
// throws: a failure is kept in the run.
void FormRun(const TDataSet& set, const TRecordWriter& writer, bool mechanisms, bool text, TRun& run) noexcept {
    run.Text.Clear();
    run.Messages.clear();
    run.Failure = nullptr;
    try {
        if (mechanisms) {
            TMessageCollector collector;
            try {
                TNoGrid noGrid;
                DeriveMechanisms(set, run.First, run.Last, run.Mechanisms, noGrid);
            } catch (...) {
                run.Failure = std::current_exception();
            }
            run.Messages = std::move(collector.Messages);
            if (run.Failure) return;
        }
        if (!text) return;
        TRecordView view;
        for (std::int32_t i = run.First; i <= run.Last; ++i) {
            view.Number = i;
            view.Given = &set.Data[static_cast<std::size_t>(i)];
            if (mechanisms) {
                const auto k = static_cast<std::size_t>(i - run.First + 1);
                view.Auxiliary = &run.Mechanisms.Auxiliary.Data[k];
                view.Mechanism = &run.Mechanisms.Mechanisms[k];
            }
            writer.Record(view, run.Text);
        }
    } catch (...) {
        run.Failure = std::current_exception();
    }
}

// One sweep over all records in rounds of one run per thread. The threads
// stay for the whole sweep (their caches stay warm); at the end of each
// round the last thread to arrive writes the round's runs in order. With
// file null nothing is written; with showMessages the runs' messages are
// shown.
void Sweep(const TDataSet& set, const TRecordWriter& writer, int threads, TFileHandle* file, bool showMessages,
           bool temporary) {
    const std::int32_t count = set.DataCount;
    if (count <= 0) return;
    const bool mechanisms = writer.NeedsMechanism();
    int parts = std::max(1, std::min(threads, static_cast<int>((count - 1) / kRecordsPerRun) + 1));
    std::vector<TRun> runs(static_cast<std::size_t>(parts));

    // The runs of a round; false once all records are done or a round failed.
    std::int64_t roundFirst = 1;
    std::exception_ptr failure;
    auto layOut = [&] {
        for (std::size_t p = 0; p < runs.size(); ++p) {
            const std::int64_t from = roundFirst + std::int64_t{kRecordsPerRun} * static_cast<std::int64_t>(p);
            runs[p].First = static_cast<std::int32_t>(std::min<std::int64_t>(from, count + std::int64_t{1}));
            runs[p].Last = static_cast<std::int32_t>(std::min<std::int64_t>(from + kRecordsPerRun - 1, count));
        }
    };
    bool more = true;
    auto finishRound = [&]() noexcept {
        try {
            ClearFloatingPointErrors();
            for (TRun& run : runs) {
                if (showMessages) {
                    for (const std::string& message : run.Messages) ShowMessage(message);
                }
                if (run.Failure) std::rethrow_exception(run.Failure);
                if (file != nullptr && run.Text.Size() > 0) file->Write(run.Text.Data(), run.Text.Size());
            }
            if (file != nullptr && temporary) file->StartWriteBack();
            roundFirst += std::int64_t{kRecordsPerRun} * static_cast<std::int64_t>(runs.size());
            more = roundFirst <= count;
            if (more) layOut();
        } catch (...) {
            failure = std::current_exception();
            more = false;
        }
    };
    layOut();
    auto formRuns = [&](std::size_t p, std::size_t step) {
        for (; p < runs.size(); p += step) {
            FormRun(set, writer, mechanisms, file != nullptr && runs[p].First <= runs[p].Last, runs[p]);
        }
    };

    // The helpers wait until it is known how many could be started; each
    // thread then takes every n-th run of a round.
    std::latch go(1);
    std::size_t threadsThere = 1;
    std::optional<std::barrier<decltype(finishRound)>> barrier;
    std::vector<std::jthread> pool;
    pool.reserve(static_cast<std::size_t>(parts - 1));
    try {
        for (std::size_t p = 1; p < static_cast<std::size_t>(parts); ++p) {
            pool.emplace_back([&, p] {
                InitFloatingPoint();
                go.wait();
                while (more) {
                    formRuns(p, threadsThere);
                    barrier->arrive_and_wait();
                }
            });
        }
    } catch (const std::system_error&) {
        // No more threads to be had: those there are take all the runs.
    }
    threadsThere = pool.size() + 1;
    barrier.emplace(static_cast<std::ptrdiff_t>(threadsThere), finishRound);
    go.count_down();
    while (more) {
        formRuns(0, threadsThere);
        barrier->arrive_and_wait();
    }
    pool.clear();  // joins
    if (failure) std::rethrow_exception(failure);
}

}  // namespace

void StreamRecords(TFileHandle& file, const TDataSet& set, const TRecordWriter& writer, int threads,
                   bool checkFirst, bool temporary) {
    const bool check = checkFirst && writer.NeedsMechanism();
    if (check) Sweep(set, writer, threads, nullptr, true, temporary);
    TTextBuffer text;
    writer.Begin(set.DataCount, text);
    if (text.Size() > 0) file.Write(text.Data(), text.Size());
    Sweep(set, writer, threads, &file, !check, temporary);
    text.Clear();
    writer.End(text);
    if (text.Size() > 0) file.Write(text.Data(), text.Size());
}

}  // namespace pelvaro::convert
