// The streamed conversion of a catalogue.
#include "catalogue_pipeline.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <exception>
#include <memory>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>
#include <string>

#include "faultdata/fault_data.h"
#include "formats/catalogue_reader.h"
#include "formats/plane_difference.h"
#include "inputs/input_layouts.h"
#include "mechanism/auxiliary_data.h"
#include "mechanism/mechanism.h"
#include "output_target.h"
#include "output_text.h"
#include "pipeline.h"
#include "platform/extended.h"
#include "platform/errors.h"
#include "platform/file_access.h"
#include "platform/file_replace.h"
#include "platform/messages.h"
#include "record_writer.h"

namespace pelvaro::convert {

namespace {

// Records per run: the passes split a run over the threads, and a run's
// records, mechanisms, texts and output stay within a few MB.
constexpr std::size_t kRunRecords = 32768;
constexpr std::size_t kReadChunk = 256 * 1024;

// Blocks of a regular file read at offsets, so that a second pass reads the
// same bytes from the start while the file is held.
class TFileAtBlocks final : public formats::TByteBlocks {
public:
    explicit TFileAtBlocks(const TFileHandle& file) : file_(file), buffer_(new char[kReadChunk]) {}
    std::string_view NextBlock(int& errorCode) override {
        const TReadResult r = file_.ReadAt(buffer_.get(), kReadChunk, offset_);
        errorCode = r.ErrorCode;
        offset_ += r.Count;
        return {buffer_.get(), r.Count};
    }

private:
    const TFileHandle& file_;
    std::unique_ptr<char[]> buffer_;
    std::size_t offset_ = 0;
};

// Bytes taken from standard input before it was handed over, then the rest.
class TPrefixedBlocks final : public formats::TByteBlocks {
public:
    TPrefixedBlocks(std::string_view prefix, std::unique_ptr<formats::TByteBlocks> rest)
        : prefix_(prefix), rest_(std::move(rest)) {}
    std::string_view NextBlock(int& errorCode) override {
        errorCode = 0;
        if (!prefix_.empty()) return std::exchange(prefix_, {});
        return rest_->NextBlock(errorCode);
    }

private:
    std::string_view prefix_;
    std::unique_ptr<formats::TByteBlocks> rest_;
};

// The input: a regular file, held open and read from the start for each
// pass. Standard input, a pipe or a device is read as it comes when one pass
// is enough; for two passes it is first copied into a temporary file (named
// only while it is written), so that memory stays bounded on every route.
class TCatalogueInput {
public:
    TCatalogueInput(const TOptions& options, const TConverterStreams& streams, bool onePass) {
        const std::string& path = options.Input;
        name_ = path == "-" ? std::string(kStandardInput) : path;
        if (path == "-") prefix_ = options.InputPrefix;
        struct stat st {};
        if (path != "-" && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
            file_ = TFileHandle::OpenForReading(path);
            if (file_.Kind() == TFileKind::Regular) return;
        } else if (path == "-") {
            file_ = TFileHandle::Borrow(streams.Input, name_);
        } else {
            file_ = TFileHandle::OpenForReading(path);
        }
        if (onePass) {
            stream_ = true;
            return;
        }
        const char* folder = std::getenv("TMPDIR");
        const std::string spoolPath =
            TemporaryNameBeside(std::string(folder != nullptr && *folder != '\0' ? folder : "/tmp") + "/pelvaro-input");
        {
            TFileHandle spool = TFileHandle::CreateNewForWriting(spoolPath);
            struct TRemove {
                const std::string& Path;
                ~TRemove() { RemoveFileQuietly(Path); }
            } remove{spoolPath};
            std::unique_ptr<char[]> buffer(new char[kReadChunk]);
            if (!prefix_.empty()) spool.Write(prefix_.data(), prefix_.size());
            for (;;) {
                const TReadResult r = file_.Read(buffer.get(), kReadChunk);
                if (r.ErrorCode != 0) throw EInOutError(r.ErrorCode, name_);
                if (r.Count == 0) break;
                spool.Write(buffer.get(), r.Count);
            }
            spool.Close();
            file_ = TFileHandle::OpenForReading(spoolPath);
        }
    }
    const std::string& Name() const { return name_; }
    bool Streamed() const { return stream_; }
    std::unique_ptr<formats::TByteBlocks> Blocks() {
        if (stream_ && !prefix_.empty())
            return std::make_unique<TPrefixedBlocks>(prefix_, std::make_unique<formats::TFileBlocks>(file_));
        if (stream_) return std::make_unique<formats::TFileBlocks>(file_);
        return std::make_unique<TFileAtBlocks>(file_);
    }

private:
    std::string name_;
    std::string prefix_;
    TFileHandle file_;
    bool stream_ = false;  // read once, as it comes
};

formats::TCatalogueOptions CatalogueOptions(const TOptions& options) {
    formats::TCatalogueOptions c;
    c.Kind = options.InputKind == TInputKind::MecaA   ? formats::TCatalogueKind::MecaA
             : options.InputKind == TInputKind::MecaC ? formats::TCatalogueKind::MecaC
                                                      : formats::TCatalogueKind::Columns;
    c.Columns = options.Columns;
    c.Header = options.Header;
    return c;
}

// Today's tables through the same interface as the agencies' layouts.
class TTableRunReader final : public inputs::TRunReader {
public:
    TTableRunReader(formats::TByteBlocks& source, std::string name, formats::TCatalogueOptions options)
        : reader_(source, std::move(name), std::move(options)) {}
    bool ReadRun(formats::TCatalogueRun& run, std::size_t maxRecords) override { return reader_.ReadRun(run, maxRecords); }
    const formats::TColumnLayout& Layout() const override { return reader_.Layout(); }

private:
    formats::TCatalogueReader reader_;
};

std::unique_ptr<inputs::TRunReader> MakeRunReader(const TOptions& options, formats::TByteBlocks& blocks,
                                                  const std::string& name) {
    if (options.InputKind == TInputKind::Layout)
        return inputs::MakeLayoutReader(options.Layout, blocks, name, options.LayoutOptions);
    return std::make_unique<TTableRunReader>(blocks, name, CatalogueOptions(options));
}

// Fewer records than this are not worth a thread.
constexpr std::int32_t kMinRecordsPerPart = 4096;

// A consecutive part of a run, taken by one thread: its mechanisms, its text,
// and what its thread met.
struct TPart {
    std::int32_t First = 1, Last = 0;
    TMechanismRun Mechanisms;
    TTextBuffer Text;
    std::vector<std::string> Messages;
    std::exception_ptr Failure;
};

class TCatalogueConversion {
public:
    TCatalogueConversion(const TOptions& options, const TConverterTuning& tuning, TCatalogueInput& input,
                         const std::function<void(TCatalogueStage)>& stage)
        : options_(options), tuning_(tuning), input_(input), stage_(stage) {}

    // One pass over the input; with file the text goes there, else only
    // the checks and failures (and messages) of the conversion are met.
    void Pass(TFileHandle* file, bool temporary) {
        const std::unique_ptr<formats::TByteBlocks> blocks = input_.Blocks();
        const std::unique_ptr<inputs::TRunReader> reader = MakeRunReader(options_, *blocks, input_.Name());
        std::unique_ptr<TRecordWriter> writer;
        formats::TCatalogueRun run;
        std::int32_t number = 0;
        TTextBuffer text;
        for (bool first = true;; first = false) {
            stage_(TCatalogueStage::Reading);
            const bool more = reader->ReadRun(run, kRunRecords);
            // An agency's file without one mechanism is not what was meant.
            if (first && !more && options_.InputKind == TInputKind::Layout)
                throw EPelvaroError("no focal mechanisms in " + input_.Name());
            if (first) {
                // The column names are known once the header row is read.
                formats::TWriterSource source;
                source.Name = input_.Name();
                source.Columns = reader->Layout().Name;
                writer = MakeRecordWriter(options_.Format, options_.Plane, source, true,
                                          options_.InputKind == TInputKind::Layout);
                text.Clear();
                // The number of records is not known while they stream.
                writer->Begin(-1, text);
                Put(file, text);
            }
            if (!more) {
                text.Clear();
                writer->End(text);
                Put(file, text);
                break;
            }
            stage_(TCatalogueStage::Converting);
            Convert(run, *writer);
            stage_(TCatalogueStage::Writing);
            text.Clear();
            Form(run, *writer, number, file != nullptr, text);
            Put(file, text);
            if (file != nullptr && temporary) file->StartWriteBack();
            number += static_cast<std::int32_t>(run.Entries.size());
        }
    }

private:
    void Put(TFileHandle* file, const TTextBuffer& text) {
        if (file != nullptr && text.Size() > 0) file->Write(text.Data(), text.Size());
    }

    // Runs work(p) for each part of the run, the first on this thread, the
    // others on threads of their own where they can be had; the parts'
    // messages are shown and their first failure thrown in record order.
    template <class TWork>
    void OnParts(const TWork& work) {
        auto run = [&work](TPart& part) {
            TMessageCollector collector;
            try {
                work(part);
            } catch (...) {
                part.Failure = std::current_exception();
            }
            part.Messages = std::move(collector.Messages);
        };
        {
            std::vector<std::jthread> helpers;
            helpers.reserve(parts_.size());
            std::size_t started = 1;
            try {
                for (; started < parts_.size(); ++started) {
                    helpers.emplace_back([&run, this, started] {
                        InitFloatingPoint();
                        run(parts_[started]);
                    });
                }
            } catch (const std::system_error&) {
                // No thread to be had: this thread takes the remaining parts.
            }
            run(parts_[0]);
            for (std::size_t p = started; p < parts_.size(); ++p) run(parts_[p]);
        }
        ClearFloatingPointErrors();
        for (TPart& part : parts_) {
            for (const std::string& message : part.Messages) ShowMessage(message);
            if (part.Failure) std::rethrow_exception(std::exchange(part.Failure, nullptr));
        }
    }

    // The passes over the run's given planes, and where needed their
    // mechanisms; for meca-c with a plane choice the listed second planes
    // are the auxiliary planes, taken through the same passes.
    void Convert(const formats::TCatalogueRun& run, const TRecordWriter& writer) {
        const auto n = static_cast<std::int32_t>(run.Entries.size());
        ResizeData(given_, n);
        given_.DataCount = n;
        for (std::int32_t i = 1; i <= n; ++i) {
            const formats::TCatalogueEntry& e = run.Entries[static_cast<std::size_t>(i - 1)];
            TDat& d = given_.Data[static_cast<std::size_t>(i)];
            d.Strike = e.Strike;
            d.Dip = e.Dip;
            d.Rake = e.Rake;
        }
        TNoGrid noGrid;
        RunPasses(given_, noGrid, tuning_.Threads, tuning_.Routes);
        const int count = std::max(1, std::min(tuning_.Threads, static_cast<int>(n / kMinRecordsPerPart)));
        parts_.resize(static_cast<std::size_t>(count));
        for (int p = 0; p < count; ++p) {
            parts_[static_cast<std::size_t>(p)].First = static_cast<std::int32_t>(1 + std::int64_t{n} * p / count);
            parts_[static_cast<std::size_t>(p)].Last = static_cast<std::int32_t>(std::int64_t{n} * (p + 1) / count);
        }
        // The listed second plane is the auxiliary plane where one is written;
        // the computed one then only tells how far the listed one is off.
        listed_ = (options_.InputKind == TInputKind::MecaC || options_.InputKind == TInputKind::Layout) &&
                  (options_.Plane != TPlaneChoice::Given || options_.Format == TOutputFormat::MecaC);
        axes_ = !IsCatalogueFormat(options_.Format) &&
                MakeRecordWriter(options_.Format, TPlaneChoice::Given)->NeedsMechanism();
        mechanisms_ = listed_ ? axes_ : writer.NeedsMechanism();
        if (mechanisms_) {
            OnParts([this](TPart& part) {
                TNoGrid none;
                if (axes_) {
                    DeriveMechanisms(given_, part.First, part.Last, part.Mechanisms, none);
                    return;
                }
                // Without the axes only the auxiliary planes are needed,
                // through the same passes (most of the cost of the axes is
                // saved).
                TDataSet& auxiliary = part.Mechanisms.Auxiliary;
                const std::int32_t count = part.Last - part.First + 1;
                auxiliary.DataCount = count;
                auxiliary.Data.assign(static_cast<std::size_t>(count) + 1, TDat{});
                for (std::int32_t k = 1; k <= count; ++k) {
                    const TDat& d = given_.Data[static_cast<std::size_t>(part.First + k - 1)];
                    const TPlaneAngles a = AuxiliaryPlane(d.Strike, d.Dip, d.Rake);
                    TDat& x = auxiliary.Data[static_cast<std::size_t>(k)];
                    x.Strike = a.Strike;
                    x.Dip = a.Dip;
                    x.Rake = a.Rake;
                }
                ComputeFaultPlanes(auxiliary, none, tuning_.Routes);
                ComputeSlipLines(auxiliary, none, tuning_.Routes);
            });
        }
        if (!listed_) return;
        ResizeData(second_, n);
        second_.DataCount = n;
        off_.resize(static_cast<std::size_t>(n) + 1);
        OnParts([&](TPart& part) {
            for (std::int32_t i = part.First; i <= part.Last; ++i) {
                const formats::TCatalogueEntry& e = run.Entries[static_cast<std::size_t>(i - 1)];
                TDat& d = second_.Data[static_cast<std::size_t>(i)];
                d.Strike = e.Strike2;
                d.Dip = e.Dip2;
                d.Rake = e.Rake2;
                const TPlaneAngles a = mechanisms_ ? Mechanism(i).Auxiliary : AuxiliaryPlane(e.Strike, e.Dip, e.Rake);
                if (!e.HasSecond) {
                    // A layout's record with one listed plane: the computed one.
                    d.Strike = a.Strike;
                    d.Dip = a.Dip;
                    d.Rake = a.Rake;
                    off_[static_cast<std::size_t>(i)] = 0;
                    continue;
                }
                off_[static_cast<std::size_t>(i)] =
                    formats::PlaneDifferenceDegrees(e.Strike2, e.Dip2, e.Rake2, a.Strike, a.Dip, a.Rake);
            }
        });
        for (std::int32_t i = 1; i <= n; ++i) {
            const double off = off_[static_cast<std::size_t>(i)];
            if (!(off > 1.0)) continue;
            const formats::TCatalogueEntry& e = run.Entries[static_cast<std::size_t>(i - 1)];
            const TPlaneAngles a = AuxiliaryPlane(e.Strike, e.Dip, e.Rake);
            ShowMessage(input_.Name() + ":" + std::to_string(e.Line) + ": the second plane " +
                        Angles(second_.Data[static_cast<std::size_t>(i)]) + " is not the auxiliary plane " + Angles(a) +
                        " of the first (" + Degrees(off) + " degrees apart); the listed plane is used");
        }
        RunPasses(second_, noGrid, tuning_.Threads, tuning_.Routes);
    }

    // The part that holds record i of the run, and its mechanism.
    const TPart& PartOf(std::int32_t i) const {
        for (const TPart& part : parts_) {
            if (i <= part.Last) return part;
        }
        return parts_.back();
    }
    const TMechanism& Mechanism(std::int32_t i) const {
        const TPart& part = PartOf(i);
        return part.Mechanisms.Mechanisms[static_cast<std::size_t>(i - part.First + 1)];
    }

    template <class T>
    static std::string Angles(const T& p) {
        char text[96];
        std::snprintf(text, sizeof text, "%g/%g/%g", static_cast<double>(p.Strike), static_cast<double>(p.Dip),
                      static_cast<double>(p.Rake));
        return text;
    }
    static std::string Degrees(double d) {
        char text[32];
        std::snprintf(text, sizeof text, "%.1f", d);
        return text;
    }

    TRecordView View(const formats::TCatalogueRun& run, const TPart& part, std::int32_t before, std::int32_t i,
                     formats::TCarriedTexts& carried) const {
        const formats::TCatalogueEntry& e = run.Entries[static_cast<std::size_t>(i - 1)];
        for (int kind = formats::kFirstCarried; kind < formats::kColumnKinds; ++kind) carried.Set(kind, run.Carried(e, kind));
        TRecordView view;
        view.Carried = &carried;
        view.Number = before + i;
        view.Line = e.Line;
        view.MagType = run.MagType(e);
        if (e.HasTensor) view.PercentDoubleCouple = e.PercentDoubleCouple;
        view.Given = &given_.Data[static_cast<std::size_t>(i)];
        const auto k = static_cast<std::size_t>(i - part.First + 1);
        if (mechanisms_) {
            view.Auxiliary = &part.Mechanisms.Auxiliary.Data[k];
            if (axes_) view.Mechanism = &part.Mechanisms.Mechanisms[k];
        }
        if (listed_) view.Auxiliary = &second_.Data[static_cast<std::size_t>(i)];
        return view;
    }

    // The checks of every record on this thread, then the texts of the parts
    // on their threads, in record order into text.
    void Form(const formats::TCatalogueRun& run, TRecordWriter& writer, std::int32_t before, bool wanted,
              TTextBuffer& text) {
        formats::TCarriedTexts carried;
        for (const TPart& part : parts_) {
            for (std::int32_t i = part.First; i <= part.Last; ++i) writer.Check(View(run, part, before, i, carried));
        }
        if (!wanted) return;
        if (!writer.FormsConcurrently()) {
            // A writer with state from record to record: in order, here.
            for (const TPart& part : parts_) {
                for (std::int32_t i = part.First; i <= part.Last; ++i) writer.Record(View(run, part, before, i, carried), text);
            }
            return;
        }
        OnParts([&](TPart& part) {
            part.Text.Clear();
            formats::TCarriedTexts texts;
            for (std::int32_t i = part.First; i <= part.Last; ++i) writer.Record(View(run, part, before, i, texts), part.Text);
        });
        for (const TPart& part : parts_) {
            if (part.Text.Size() > 0) text.Append(std::string_view(part.Text.Data(), part.Text.Size()));
        }
    }

    const TOptions& options_;
    const TConverterTuning& tuning_;
    TCatalogueInput& input_;
    const std::function<void(TCatalogueStage)>& stage_;
    TDataSet given_, second_;
    std::vector<TPart> parts_;
    std::vector<double> off_;  // degrees between listed and computed auxiliary planes
    bool mechanisms_ = false, listed_ = false, axes_ = false;
};

}  // namespace

// Whether the output will most likely be a temporary file renamed into place
// (a regular or missing file with one name, in a folder that takes new
// files): only then may the conversion run while the text is written.
bool ExpectsTemporaryFile(const TOptions& options) {
    if (!options.HaveOutput || options.Output == "-") return false;
    try {
        const TOutputTarget target = InspectOutputTarget(options.Output);
        if (target.Kind != TTargetKind::Missing && target.Kind != TTargetKind::Regular) return false;
        if (target.Links > 1) return false;
        const std::size_t slash = target.Path.find_last_of('/');
        const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : target.Path.substr(0, slash);
        return ::access(folder.c_str(), W_OK | X_OK) == 0;
    } catch (const EInOutError&) {
        return false;  // WriteOutput meets the failure itself
    }
}

void ConvertCatalogue(const TOptions& options, const TConverterStreams& streams, const TConverterTuning& tuning,
                      const std::function<void(TCatalogueStage)>& stage) {
    // An output written directly or in place keeps what it is given, and an
    // existing file is cut before its first byte: every failure is met first,
    // with the messages, and the text is written by a second pass without
    // them.
    const bool onePass = ExpectsTemporaryFile(options);
    stage(TCatalogueStage::Reading);
    TCatalogueInput input(options, streams, onePass);
    TCatalogueConversion conversion(options, tuning, input, stage);
    bool checked = false;
    if (!onePass) {
        conversion.Pass(nullptr, false);
        checked = true;
    }
    stage(TCatalogueStage::Writing);
    WriteOutput(options, streams, [&](TFileHandle& file, TWriteMode mode) {
        if (mode == TWriteMode::Temporary && !checked) {
            conversion.Pass(&file, true);
            return;
        }
        // The rare file that could not be replaced after all (its owner or
        // group could not be kept) is checked here, once it is cut; an input
        // read as it comes cannot be read twice, so it is written at once.
        if (!checked && input.Streamed()) {
            conversion.Pass(&file, mode != TWriteMode::Direct);
            return;
        }
        if (!checked) conversion.Pass(nullptr, false);
        TMessageCollector quiet;
        conversion.Pass(&file, mode != TWriteMode::Direct);
    });
}

}  // namespace pelvaro::convert
