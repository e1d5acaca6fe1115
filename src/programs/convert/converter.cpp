// The converter's command line, its run of the passes in the order of the
// desktop's Open (on several threads, with the outcome of one), its output (a
// regular file is replaced only once the whole text is written beside it) and
// its messages.
#include "converter.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <functional>
#include <iomanip>
#include <memory>
#include <new>
#include <ostream>
#include <random>
#include <sstream>
#include <string_view>
#include <system_error>
#include <thread>

#include "faultdata/fault_data.h"
#include "faultdata/number_text.h"
#include "files/input_reader.h"
#include "files/output_writer.h"
#include "platform/decimal_separator.h"
#include "platform/errors.h"
#include "platform/extended.h"
#include "platform/file_access.h"
#include "platform/file_system.h"
#include "platform/messages.h"

namespace pelvaro {

namespace {

constexpr const char* kProgram = "pelvaro-convert";
constexpr const char* kStandardInput = "standard input";
constexpr const char* kStandardOutput = "standard output";
constexpr std::size_t kReadChunk = 64 * 1024;

constexpr const char* kUsage =
    "Usage: pelvaro-convert INPUT [-o OUTPUT] [--table]\n"
    "Converts focal mechanisms (strike, dip and rake as the first three numbers\n"
    "of each line) into KFL fault-slip data: dip direction and dip of the fault\n"
    "plane, azimuth and plunge of the slip line, and the sense of slip, one line\n"
    "per fault ended by CR LF.\n"
    "\n"
    "  INPUT               the input file; - reads standard input\n"
    "  -o, --output FILE   write to FILE instead of standard output (- is\n"
    "                      standard output); a regular file is replaced only\n"
    "                      once the whole conversion has succeeded\n"
    "  --table             write the table of the desktop window instead: a\n"
    "                      header row, then one row per record (row number and\n"
    "                      the eight values), tab-separated\n"
    "  -h, --help          show this help and exit\n"
    "  --version           show the version and exit\n"
    "\n"
    "The decimal separator of the numbers written comes from the locale\n"
    "(LC_ALL, LC_NUMERIC, LANG), as in the desktop program; the input always\n"
    "uses the point.\n"
    "\n"
    "Exit status: 0 on success; 1 when the input cannot be read or holds an\n"
    "invalid number, or the output cannot be written (no output file is then\n"
    "created or changed); 2 for a usage error.\n"
    "\n"
    "Example:\n"
    "  pelvaro-convert faults.txt -o faults.kfl\n"
    "  pelvaro-convert faults.txt --table\n";

struct TOptions {
    std::string Input;
    bool HaveInput = false;
    std::string Output;  // empty with HaveOutput false: standard output
    bool HaveOutput = false;
    bool Table = false;
    bool Help = false;
    bool Version = false;
};

// Fills options; returns an empty text, or the usage error.
std::string ParseArguments(const std::vector<std::string>& arguments, TOptions& options) {
    bool onlyOperands = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& a = arguments[i];
        const bool isOption = !onlyOperands && a.size() > 1 && a[0] == '-';
        if (!isOption) {
            if (options.HaveInput) return "more than one input file given ('" + options.Input + "' and '" + a + "')";
            options.Input = a;
            options.HaveInput = true;
        } else if (a == "--") {
            onlyOperands = true;
        } else if (a == "-o" || a == "--output") {
            if (i + 1 == arguments.size()) return "option '" + a + "' needs a file name";
            options.Output = arguments[++i];
            options.HaveOutput = true;
        } else if (a.rfind("--output=", 0) == 0) {
            options.Output = a.substr(9);
            options.HaveOutput = true;
        } else if (a.rfind("-o", 0) == 0) {
            options.Output = a.substr(2);
            options.HaveOutput = true;
        } else if (a == "--table") {
            options.Table = true;
        } else if (a == "-h" || a == "--help") {
            options.Help = true;
        } else if (a == "--version") {
            options.Version = true;
        } else {
            return "unknown option '" + a + "'";
        }
    }
    if (!options.HaveInput && !options.Help && !options.Version) return "no input file given";
    return {};
}

// The window's table as texts: row 0 the headers, column 0 the row numbers,
// columns 1 to 8 as the passes write them.
class TTableGrid final : public TGridCells {
public:
    explicit TTableGrid(std::int32_t count) : rows_(static_cast<std::size_t>(count) + 1) {
        static constexpr const char* kHeaders[] = {"Strike", "Dip", "Rake", "Faz", "Fpl", "Saz", "Spl", "Sense"};
        for (int c = 1; c <= 8; ++c) rows_[0][static_cast<std::size_t>(c)] = kHeaders[c - 1];
        for (std::size_t r = 1; r < rows_.size(); ++r) rows_[r][0] = WholeNumberText(static_cast<std::int32_t>(r));
    }
    void SetCell(int column, int row, std::string_view text) override {
        rows_.at(static_cast<std::size_t>(row)).at(static_cast<std::size_t>(column)) = std::string(text);
    }
    std::string Text() const {
        std::string text;
        for (const auto& row : rows_) {
            for (std::size_t c = 0; c < row.size(); ++c) {
                if (c > 0) text += '\t';
                text += row[c];
            }
            text += '\n';
        }
        return text;
    }

private:
    std::vector<std::array<std::string, 9>> rows_;
};

// The grid of a conversion straight to KFL: the texts are not made at all.
class TNoGrid final : public TGridCells {
public:
    void SetCell(int, int, std::string_view) override {}
    bool WantsTexts() const override { return false; }
};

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

// The counting pass and the value pass, as Open runs them. A regular file is
// read by name, twice, on one thread; with more threads it is opened once and
// held against writers while both passes read it at offsets, each pass split
// into runs of records. Standard input, a pipe or a device is read once into
// memory, since a second read would find nothing.
void LoadInput(const TOptions& options, const TConverterStreams& streams, int threads, TDataSet& set) {
    const std::string& path = options.Input;
    const TPathInfo info = path == "-" ? TPathInfo{} : PathInfoOf(path);
    const bool readByName = path != "-" && info.Kind != TPathKind::Other;
    if (readByName) {
        if (threads >= 2 && info.Kind == TPathKind::Regular) {
            TFileHandle file = TFileHandle::OpenForReading(path);
            if (file.Kind() == TFileKind::Regular) {
                const std::size_t size = static_cast<std::size_t>(info.Size);
                TRecordRuns runs;
                const std::int32_t count = CountRecordsInFile(file, size, threads, runs);
                ResizeData(set, count);
                set.DataCount = count;
                ReadRecordsFromFile(file, size, count, set.Data, runs);
                file.Close();
                return;
            }
        }
        const std::int32_t count = CountRecords(path);
        ResizeData(set, count);
        set.DataCount = count;
        ReadRecords(path, count, set.Data);
        return;
    }
    std::string name = path == "-" ? std::string(kStandardInput) : path;
    TFileHandle file = path == "-" ? TFileHandle::Borrow(streams.Input, name) : TFileHandle::OpenForReading(path);
    std::string text;
    if (const int error = ReadWhole(file, text); error != 0) throw EInOutError(error, file.Path());
    file.Close();
    TRecordRuns runs;
    const std::int32_t count = CountRecordsInText(text, name, threads, runs);
    ResizeData(set, count);
    set.DataCount = count;
    ReadRecordsFromText(text, name, count, set.Data, runs);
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
void RunPasses(TDataSet& set, TGridCells& grid, int threads) {
    const std::int32_t count = set.DataCount;
    const int parts = std::min(threads, static_cast<int>(count / kMinRecordsPerThread));
    if (parts < 2) {
        ShowInputAngles(set, grid);
        ComputeFaultPlanes(set, grid);
        ComputeSlipLines(set, grid);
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
    auto run = [&set, &grid](TPart& part) {
        InitFloatingPoint();
        for (int pass = 0; pass < kPasses; ++pass) {
            TMessageCollector collector;
            try {
                if (pass == 0) ShowInputAngles(set, grid, part.First, part.Last);
                if (pass == 1) ComputeFaultPlanes(set, grid, part.First, part.Last);
                if (pass == 2) ComputeSlipLines(set, grid, part.First, part.Last);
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
            for (const std::string& message : part.Messages[pass]) ShowMessage(message);
            if (part.Failure[pass]) std::rethrow_exception(part.Failure[pass]);
        }
    }
}

// Records per chunk of output lines formed by one thread: about 1 MB of text.
constexpr std::int32_t kRecordsPerChunk = 32768;

// The KFL lines into the temporary file: each thread forms a chunk of lines
// at a time, and the chunks are written in record order, in large blocks.
void WriteRecordsOnThreads(TFileHandle& file, const TDataSet& set, int threads) {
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
                chunk.Size += FormatRecordLine(set.Data[static_cast<std::size_t>(i)], chunk.Text.get() + chunk.Size);
        };
        {
            std::vector<std::jthread> helpers;
            helpers.reserve(chunks.size());
            std::size_t started = 1;
            try {
                for (; started < chunks.size(); ++started) helpers.emplace_back(form, started);
            } catch (const std::system_error&) {
                // No thread to be had: this thread forms the remaining chunks.
            }
            form(0);
            for (std::size_t p = started; p < chunks.size(); ++p) form(p);
        }
        for (const TChunk& chunk : chunks) file.Write(chunk.Text.get(), chunk.Size);
        // The disk takes these lines while the next ones are formed.
        file.StartWriteBack();
    }
}

// Writes the output into an open file; temporary is true for the file that
// replaces a regular target at the end.
using TProducer = std::function<void(TFileHandle&, bool temporary)>;

// Removes a temporary file unless the replacement went through.
class TTemporaryFile {
public:
    explicit TTemporaryFile(std::string path) : path_(std::move(path)) {}
    ~TTemporaryFile() {
        if (!kept_) RemoveFileQuietly(path_);
    }
    TTemporaryFile(const TTemporaryFile&) = delete;
    TTemporaryFile& operator=(const TTemporaryFile&) = delete;
    void Keep() { kept_ = true; }

private:
    std::string path_;
    bool kept_ = false;
};

std::string TemporaryNameBeside(const std::string& target) {
    const std::size_t slash = target.find_last_of(kPathSeparators);
    const std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    // Room for the suffix within the 255 bytes of a file name.
    if (base.size() > 200) base.resize(200);
    std::random_device random;
    std::ostringstream suffix;
    suffix << std::hex << std::setfill('0') << std::setw(8) << random() << std::setw(8) << random();
    return folder + "." + base + ".pelvaro-" + suffix.str();
}

// A regular file (or a missing one) gets the whole text in a temporary file in
// the same folder, renamed over it at the end; the target is held locked as a
// writer would hold it, so the sharing rules and the read-only rule apply as to
// the desktop's Save. A device or a pipe is written directly.
void WriteToPath(const std::string& path, const TProducer& produce) {
    const TPathKind kind = PathInfoOf(path).Kind;
    if (path.empty() || (kind != TPathKind::Missing && kind != TPathKind::Regular)) {
        TFileHandle file = TFileHandle::CreateForWriting(path);
        produce(file, false);
        file.Close();
        return;
    }
    // Replace the file a link points to, not the link.
    const std::string target = LinkTargetOf(path);
    TFileHandle existing = TFileHandle::LockForReplacing(target);
    const std::string temporaryPath = TemporaryNameBeside(target);
    TFileHandle file = TFileHandle::CreateNewForWriting(temporaryPath);
    TTemporaryFile temporary(temporaryPath);
    file.SetMode(existing.IsOpen() ? existing.Mode() : NewFileMode());
    produce(file, true);
    file.Sync();
    file.Close();
    if (existing.IsOpen()) {
        existing.ReplaceWith(temporaryPath);
    } else {
        RenameFile(temporaryPath, target);
    }
    temporary.Keep();
}

void WriteOutput(const TOptions& options, const TConverterStreams& streams, const TProducer& produce) {
    if (!options.HaveOutput || options.Output == "-") {
        TFileHandle out = TFileHandle::Borrow(streams.Output, kStandardOutput);
        produce(out, false);
        return;
    }
    WriteToPath(options.Output, produce);
}

std::string ReasonText(int code) {
    switch (code) {
    case io_codes::FileNotFound: return "no such file";
    case io_codes::PathNotFound: return "no such folder, or the path is invalid";
    case io_codes::TooManyOpenFiles: return "too many open files";
    case io_codes::AccessDenied: return "access denied";
    case 8: return "too many records";
    case io_codes::SharingViolation: return "the file is in use by another program";
    case 80: return "the file exists";
    case io_codes::NoUsableTarget: return "not a file, a character device or a pipe";
    case io_codes::NotEnoughSpace: return "not enough space on the disk";
    case io_codes::InvalidName: return "invalid file name";
    default:
#ifndef _WIN32
        if (code > 1000) return std::strerror(code - 1000);
#endif
        return "input/output error";
    }
}

const char* MathErrorText(const EMathError& e) {
    if (dynamic_cast<const EOverflow*>(&e)) return "floating-point overflow";
    if (dynamic_cast<const EZeroDivide*>(&e)) return "floating-point division by zero";
    return "invalid floating-point operation";
}

enum class TStage { Reading, Converting, Writing };

void WriteText(int descriptor, std::string_view text) {
    TFileHandle out = TFileHandle::Borrow(descriptor, kStandardOutput);
    out.Write(text.data(), text.size());
}

// Puts back the message handler that was installed before the run.
class TMessageHandlerScope {
public:
    explicit TMessageHandlerScope(MessageHandler handler) : previous_(SetMessageHandler(std::move(handler))) {}
    ~TMessageHandlerScope() { SetMessageHandler(std::move(previous_)); }
    TMessageHandlerScope(const TMessageHandlerScope&) = delete;
    TMessageHandlerScope& operator=(const TMessageHandlerScope&) = delete;

private:
    MessageHandler previous_;
};

// Runs the whole conversion. Every error of the run ends here, with a
// message naming the file and, for an invalid number, the line and token.
int Convert(const TOptions& options, const TConverterStreams& streams, const TConverterTuning& tuning,
            std::ostream& errors) {
    const std::string inputName = options.Input == "-" ? std::string(kStandardInput) : options.Input;
    const std::string outputName =
        !options.HaveOutput || options.Output == "-" ? std::string(kStandardOutput) : options.Output;
    TStage stage = TStage::Writing;
    try {
        if (options.Help) {
            WriteText(streams.Output, kUsage);
            return kExitSuccess;
        }
        if (options.Version) {
            WriteText(streams.Output, std::string(kProgram) + " " + PELVARO_VERSION + "\n");
            return kExitSuccess;
        }

        InitFloatingPoint();
        LoadDecimalSeparatorFromLocale();
        TMessageHandlerScope messages(
            [&errors](std::string_view text) { errors << kProgram << ": warning: " << text << '\n' << std::flush; });

        stage = TStage::Reading;
        TDataSet set;
        LoadInput(options, streams, tuning.Threads, set);

        stage = TStage::Converting;
        TTableGrid table(options.Table ? set.DataCount : 0);
        TNoGrid noGrid;
        TGridCells& grid = options.Table ? static_cast<TGridCells&>(table) : noGrid;
        RunPasses(set, grid, tuning.Threads);

        stage = TStage::Writing;
        if (options.Table) {
            const std::string text = table.Text();
            WriteOutput(options, streams, [&](TFileHandle& file, bool) { file.Write(text.data(), text.size()); });
        } else {
            WriteOutput(options, streams, [&](TFileHandle& file, bool temporary) {
                if (temporary && tuning.Threads >= 2) {
                    WriteRecordsOnThreads(file, set, tuning.Threads);
                } else if (temporary) {
                    WriteRecords(file, set, tuning.TemporaryBlock);
                } else {
                    WriteRecords(file, set);
                }
            });
        }
        return kExitSuccess;
    } catch (const EInOutError& e) {
        errors << kProgram << ": ";
        if (stage == TStage::Reading && e.ErrorCode() == io_codes::InvalidNumber) {
            errors << inputName << ':' << e.Line() << ": invalid number '" << e.Token() << "'\n";
        } else {
            errors << (stage == TStage::Writing ? "cannot write '" + outputName + "'" : "cannot read '" + inputName + "'")
                   << ": " << ReasonText(e.ErrorCode()) << " (error " << e.ErrorCode() << ")\n";
        }
    } catch (const EOverflow&) {
        if (stage == TStage::Reading) {
            errors << kProgram << ": " << inputName << ": a value is too large for single precision\n";
        } else {
            errors << kProgram << ": " << inputName << ": floating-point overflow in the conversion\n";
        }
    } catch (const EMathError& e) {
        errors << kProgram << ": " << inputName << ": " << MathErrorText(e) << " in the conversion\n";
    } catch (const std::bad_alloc&) {
        errors << kProgram << ": " << inputName << ": not enough memory\n";
    } catch (const std::exception& e) {
        errors << kProgram << ": " << e.what() << '\n';
    }
    return kExitFailure;
}

}  // namespace

int TConverterTuning::DefaultThreads() {
    const unsigned cores = std::thread::hardware_concurrency();
    return cores == 0 ? 1 : static_cast<int>(std::min(cores, 8u));
}

int RunConverter(const std::vector<std::string>& arguments, const TConverterStreams& streams) {
    return RunConverter(arguments, streams, TConverterTuning{});
}

int RunConverter(const std::vector<std::string>& arguments, const TConverterStreams& streams,
                 const TConverterTuning& tuning) {
    std::ostream& errors = *streams.Errors;
    TOptions options;
    const std::string usageError = ParseArguments(arguments, options);
    if (!usageError.empty()) {
        errors << kProgram << ": " << usageError << "\nTry 'pelvaro-convert --help' for more information.\n";
        return kExitUsage;
    }
    return Convert(options, streams, tuning, errors);
}

}  // namespace pelvaro
