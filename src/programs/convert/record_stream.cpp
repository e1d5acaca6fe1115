// Feeds the records of a converted data set to a writer, run by run.
#include "record_stream.h"

#include <algorithm>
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

// Derives the mechanisms of the run and, when out is wanted, its text.
void FormRun(const TDataSet& set, const TRecordWriter& writer, bool mechanisms, bool text, TRun& run) {
    run.Text.Clear();
    run.Messages.clear();
    run.Failure = nullptr;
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
}

// One sweep over all records, `threads` runs at a time. With file, the text
// is written run by run; with showMessages, the runs' messages are shown.
void Sweep(const TDataSet& set, const TRecordWriter& writer, int threads, TFileHandle* file, bool showMessages,
           bool temporary) {
    const std::int32_t count = set.DataCount;
    const bool mechanisms = writer.NeedsMechanism();
    const int parts = std::max(1, std::min(threads, static_cast<int>(count / kRecordsPerRun) + 1));
    std::vector<TRun> runs(static_cast<std::size_t>(parts));
    for (std::int64_t first = 1; first <= count; first += std::int64_t{kRecordsPerRun} * parts) {
        std::size_t used = 0;
        for (std::size_t p = 0; p < runs.size(); ++p) {
            const std::int64_t from = first + std::int64_t{kRecordsPerRun} * static_cast<std::int64_t>(p);
            if (from > count) break;
            runs[p].First = static_cast<std::int32_t>(from);
            runs[p].Last = static_cast<std::int32_t>(std::min<std::int64_t>(from + kRecordsPerRun - 1, count));
            used = p + 1;
        }
        auto form = [&](std::size_t p) { FormRun(set, writer, mechanisms, file != nullptr, runs[p]); };
        {
            std::vector<std::jthread> helpers;
            helpers.reserve(used);
            std::size_t started = 1;
            try {
                for (; started < used; ++started) {
                    helpers.emplace_back([&form, started] {
                        InitFloatingPoint();
                        form(started);
                    });
                }
            } catch (const std::system_error&) {
                // No thread to be had: this thread forms the remaining runs.
            }
            form(0);
            for (std::size_t p = started; p < used; ++p) form(p);
        }
        ClearFloatingPointErrors();
        for (std::size_t p = 0; p < used; ++p) {
            TRun& run = runs[p];
            if (showMessages) {
                for (const std::string& message : run.Messages) ShowMessage(message);
            }
            if (run.Failure) std::rethrow_exception(run.Failure);
            if (file != nullptr && run.Text.Size() > 0) file->Write(run.Text.Data(), run.Text.Size());
        }
        if (file != nullptr && temporary) file->StartWriteBack();
    }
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
