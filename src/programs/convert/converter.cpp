// The converter's top level: runs the conversion and turns every error of the
// run into a message naming the file and, for an invalid number, the line and
// token. Its command line, pipeline and output are units of their own.
#include "converter.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <ostream>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "faultdata/fault_data.h"
#include "options.h"
#include "output_target.h"
#include "output_text.h"
#include "files/input_reader.h"
#include "files/output_writer.h"
#include "inputs/input_layouts.h"
#include "catalogue_pipeline.h"
#include "pipeline.h"
#include "plot_step.h"
#include "record_stream.h"
#include "record_writer.h"
#include "platform/decimal_separator.h"
#include "platform/errors.h"
#include "platform/extended.h"
#include "platform/file_access.h"
#include "platform/file_system.h"
#include "platform/messages.h"

namespace pelvaro {

using namespace convert;

namespace {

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
    case kPipeWithoutReader: return "a named pipe that no program is reading, so nothing can be written to it";
    case io_codes::InvalidName: return "invalid file name";
    case io_codes::BadDevice:
        return "a name that Windows keeps for a device (CON, PRN, AUX, NUL, COM1 to COM9, LPT1 to LPT9), not a file";
    default:
#ifndef _WIN32
        if (code > 1000) return std::strerror(code - 1000);
#endif
        return "input/output error";
    }
}

// True when the token is a number that only its size makes invalid: read
// alone by the value pass, it fails with the overflow exactly then.
bool IsTooLargeForSingle(const std::string& token) {
    std::vector<TDat> data(2);
    try {
        ReadRecordsFromText(token, kProgram, 1, data);
    } catch (const EOverflow&) {
        return true;
    } catch (const EPelvaroError&) {
    }
    return false;
}

const char* MathErrorText(const EMathError& e) {
    if (dynamic_cast<const EOverflow*>(&e)) return "floating-point overflow";
    if (dynamic_cast<const EZeroDivide*>(&e)) return "floating-point division by zero";
    return "invalid floating-point operation";
}

enum class TStage { Reading, Converting, Writing };

// Without --input, the first bytes tell an agency's layout. A regular file is
// looked at and read again from its start; of standard input the bytes are
// kept and put before the rest. Anything else (a named pipe) is not looked
// at and read as the NIED reader's file.
void DetectInputLayout(TOptions& options, const TConverterStreams& streams) {
    std::string head;
    if (options.Input == "-") {
        TFileHandle in = TFileHandle::Borrow(streams.Input, kStandardInput);
        head.resize(inputs::kDetectBytes);
        std::size_t have = 0;
        while (have < head.size()) {
            const TReadResult r = in.Read(head.data() + have, head.size() - have);
            if (r.ErrorCode != 0) throw EInOutError(r.ErrorCode, kStandardInput);
            if (r.Count == 0) break;
            have += r.Count;
        }
        head.resize(have);
        options.InputPrefix = head;
    } else {
        const TPathInfo info = PathInfoOf(options.Input);
        if (info.Kind != TPathKind::Regular) return;
        TFileHandle file;
        try {
            file = TFileHandle::OpenForReading(options.Input);
        } catch (const EInOutError&) {
            return;  // the reader meets the failure with its own message
        }
        head.resize(inputs::kDetectBytes);
        const TReadResult r = file.ReadAt(head.data(), head.size(), 0);
        head.resize(r.ErrorCode != 0 ? 0 : r.Count);
    }
    inputs::TInputLayout layout;
    if (inputs::DetectLayout(head, layout)) {
        options.InputKind = TInputKind::Layout;
        options.Layout = layout;
    }
}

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
    std::string outputName =
        !options.HaveOutput || options.Output == "-" ? std::string(kStandardOutput) : options.Output;
    TStage stage = TStage::Writing;
    try {
        if (options.Help) {
            WriteText(streams.Output, UsageText());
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
        TOptions detected = options;
        if (options.DetectLayout && options.InputKind == TInputKind::Nied) DetectInputLayout(detected, streams);
        if (detected.InputKind != TInputKind::Nied) {
            ConvertCatalogue(detected, streams, tuning, [&stage](TCatalogueStage now) {
                stage = now == TCatalogueStage::Reading      ? TStage::Reading
                        : now == TCatalogueStage::Converting ? TStage::Converting
                                                             : TStage::Writing;
            });
            return kExitSuccess;
        }

        TDataSet set;
        LoadInput(detected, streams, tuning.Threads, tuning.Routes, set);

        stage = TStage::Converting;
        TNoGrid noGrid;
        RunPasses(set, noGrid, tuning.Threads, tuning.Routes);

        stage = TStage::Writing;
        // The picture is written beside its file first and put in place after
        // the output: a failure of either leaves both files as they were.
#if PELVARO_HAVE_PLOT
        const std::string textOutputName = std::exchange(outputName, options.Plot.Path);
        const std::unique_ptr<plot::TPictureFile> picture = PreparePicture(options, set);
        outputName = textOutputName;
#endif
        if (options.Format == TOutputFormat::Kfl && options.Plane == TPlaneChoice::Given) {
            WriteOutput(options, streams, [&](TFileHandle& file, TWriteMode mode) {
                if (mode != TWriteMode::Direct && tuning.Threads >= 2) {
                    WriteRecordsOnThreads(file, set, tuning.Threads, tuning.Routes);
                } else if (mode != TWriteMode::Direct) {
                    WriteRecords(file, set, tuning.TemporaryBlock, tuning.Routes);
                } else {
                    WriteRecords(file, set, tuning.Routes);
                }
            });
        } else {
            formats::TWriterSource source;
            source.Name = inputName;
            const std::unique_ptr<TRecordWriter> writer = MakeRecordWriter(options.Format, options.Plane, source, false);
            WriteOutput(options, streams, [&](TFileHandle& file, TWriteMode mode) {
                StreamRecords(file, set, *writer, tuning.Threads, mode != TWriteMode::Temporary,
                              mode != TWriteMode::Direct);
            });
        }
#if PELVARO_HAVE_PLOT
        if (picture) {
            outputName = options.Plot.Path;
            picture->Commit();
        }
#endif
        return kExitSuccess;
    } catch (const EInOutError& e) {
        errors << kProgram << ": ";
        if (stage == TStage::Reading && e.ErrorCode() == io_codes::InvalidNumber) {
            errors << inputName << ':' << e.Line() << ": "
                   << (IsTooLargeForSingle(e.Token()) ? "number '" + e.Token() + "' is too large for single precision"
                                                      : "invalid number '" + e.Token() + "'")
                   << '\n';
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
