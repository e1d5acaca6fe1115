// Feeds the records of a converted data set to a writer, run by run.
#include "record_stream.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "mechanism/auxiliary_data.h"
#include "output_text.h"
#include "platform/extended.h"
#include "platform/messages.h"

namespace pelvaro::convert {

namespace {

// Records per run that one thread takes: a few MB of text at most.
constexpr std::int32_t kRecordsPerRun = 4096;

struct TRun {
    std::int32_t First = 0, Last = 0;
    TMechanismRun Mechanisms;
    TTextBuffer Text;
    std::vector<std::string> Messages;
    std::exception_ptr Failure;
};

// The writer's text of the run's records, in order.
void FormText(const TDataSet& set, TRecordWriter& writer, TRun& run) {
    const bool mechanisms = writer.NeedsMechanism();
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
}

// Derives the mechanisms of the run and, for output, forms its text unless
// the writer forms it in order. Never throws: a failure is kept in the run.
// A sweep that only checks (no output) needs no axes: only the auxiliary
// planes' passes can fail or warn.
void FormRun(const TDataSet& set, TRecordWriter& writer, bool output, TRun& run) noexcept {
    const bool mechanisms = writer.NeedsMechanism();
    const bool text = output && writer.FormsConcurrently();
    run.Text.Clear();
    run.Messages.clear();
    run.Failure = nullptr;
    try {
        if (mechanisms && !writer.NeedsAuxiliary()) {
            ComputeMechanisms(set, run.First, run.Last, run.Mechanisms);
        } else if (mechanisms) {
            TMessageCollector collector;
            try {
                TNoGrid noGrid;
                DeriveMechanisms(set, run.First, run.Last, run.Mechanisms, noGrid, output && writer.NeedsAxes());
            } catch (...) {
                run.Failure = std::current_exception();
            }
            run.Messages = std::move(collector.Messages);
            if (run.Failure) return;
        }
        if (text) FormText(set, writer, run);
    } catch (...) {
        run.Failure = std::current_exception();
    }
}

// One sweep over all records, run by run. Worker threads form the runs,
// each taking every n-th one, at most two runs ahead per worker; this thread
// takes them in order, shows their messages (with showMessages), stops at the
// first failure and writes their text (with a file), while the workers form
// the next runs. The text of a writer that keeps state from record to record
// is formed here, in order. With one thread it forms the runs itself.
void Sweep(const TDataSet& set, TRecordWriter& writer, int threads, TFileHandle* file, bool showMessages,
           bool temporary, const TRecordPlaces* places) {
    const std::int64_t count = set.DataCount;
    if (count <= 0) return;
    const std::int64_t runCount = (count - 1) / kRecordsPerRun + 1;
    auto layOut = [&](TRun& run, std::int64_t j) {
        run.First = static_cast<std::int32_t>(1 + j * kRecordsPerRun);
        run.Last = static_cast<std::int32_t>(std::min<std::int64_t>((j + 1) * kRecordsPerRun, count));
    };
    // Shows the run's messages and writes its text; throws its failure.
    auto take = [&](TRun& run) {
        if (places != nullptr && (run.Failure || (showMessages && !run.Messages.empty()))) {
            // The auxiliary planes' messages and failure with their places.
            std::optional<TMessageCollector> quiet;
            if (!showMessages) quiet.emplace();
            ReplayWithPlaces(*places, run.First, run.Last, run.Failure);
            run.Messages.clear();
        }
        if (showMessages) {
            for (const std::string& message : run.Messages) ShowMessage(message);
        }
        if (run.Failure) std::rethrow_exception(run.Failure);
        if (file != nullptr && !writer.FormsConcurrently()) FormText(set, writer, run);
        if (file != nullptr && run.Text.Size() > 0) file->Write(run.Text.Data(), run.Text.Size());
        if (file != nullptr && temporary) file->StartWriteBack();
    };

    const std::int64_t wanted = std::min<std::int64_t>(threads, runCount);
    if (wanted < 2) {
        TRun run;
        for (std::int64_t j = 0; j < runCount; ++j) {
            layOut(run, j);
            FormRun(set, writer, file != nullptr, run);
            take(run);
        }
        return;
    }

    struct TSlot {
        TRun Run;
        std::int64_t Index = 0;  // the run the slot holds or waits for
        bool Ready = false;
    };
    std::mutex mutex;
    std::condition_variable changed;
    bool stop = false;
    // Workers start once the slots are laid out. Under the mutex rather than
    // a std::latch: the Windows build's latch (no futex there) can miss its
    // wake-up and leave every thread waiting.
    bool started = false;
    std::size_t workers = 0;
    std::vector<TSlot> slots;
    auto work = [&](std::size_t w) {
        InitFloatingPoint();
        {
            std::unique_lock lock(mutex);
            changed.wait(lock, [&] { return started; });
        }
        for (std::int64_t j = static_cast<std::int64_t>(w); j < runCount; j += static_cast<std::int64_t>(workers)) {
            TSlot& slot = slots[static_cast<std::size_t>(j % static_cast<std::int64_t>(slots.size()))];
            {
                std::unique_lock lock(mutex);
                changed.wait(lock, [&] { return stop || (slot.Index == j && !slot.Ready); });
                if (stop) return;
            }
            layOut(slot.Run, j);
            FormRun(set, writer, file != nullptr, slot.Run);
            {
                std::lock_guard lock(mutex);
                slot.Ready = true;
            }
            changed.notify_all();
        }
    };
    // Laid out before any thread waits on it, so nothing here can throw
    // while a worker waits to start.
    slots.resize(static_cast<std::size_t>(2 * wanted));
    std::vector<std::jthread> pool;
    pool.reserve(static_cast<std::size_t>(wanted));
    try {
        for (std::int64_t w = 0; w < wanted; ++w) pool.emplace_back(work, static_cast<std::size_t>(w));
    } catch (const std::exception&) {
        // No more threads to be had: those there are take all the runs.
    }
    if (pool.empty()) return Sweep(set, writer, 1, file, showMessages, temporary, places);
    {
        std::lock_guard lock(mutex);
        workers = pool.size();
        slots.resize(2 * workers);  // fewer threads than wanted: fewer slots
        for (std::size_t k = 0; k < slots.size(); ++k) slots[k].Index = static_cast<std::int64_t>(k);
        started = true;
    }
    changed.notify_all();

    std::exception_ptr failure;
    for (std::int64_t j = 0; j < runCount && !failure; ++j) {
        TSlot& slot = slots[static_cast<std::size_t>(j % static_cast<std::int64_t>(slots.size()))];
        {
            std::unique_lock lock(mutex);
            changed.wait(lock, [&] { return slot.Index == j && slot.Ready; });
        }
        try {
            take(slot.Run);
        } catch (...) {
            failure = std::current_exception();
        }
        {
            std::lock_guard lock(mutex);
            slot.Ready = false;
            slot.Index = j + static_cast<std::int64_t>(slots.size());
            if (failure) stop = true;
        }
        changed.notify_all();
    }
    pool.clear();  // joins
    ClearFloatingPointErrors();
    if (failure) std::rethrow_exception(failure);
}

}  // namespace

void StreamRecords(TFileHandle& file, const TDataSet& set, TRecordWriter& writer, int threads,
                   bool checkFirst, bool temporary, const TRecordPlaces* places) {
    // Only the auxiliary planes' passes can fail or warn here.
    const bool check = checkFirst && writer.NeedsAuxiliary();
    if (check) Sweep(set, writer, threads, nullptr, true, temporary, places);
    TTextBuffer text;
    writer.Begin(set.DataCount, text);
    if (text.Size() > 0) file.Write(text.Data(), text.Size());
    Sweep(set, writer, threads, &file, !check, temporary, places);
    text.Clear();
    writer.End(text);
    if (text.Size() > 0) file.Write(text.Data(), text.Size());
}

}  // namespace pelvaro::convert
