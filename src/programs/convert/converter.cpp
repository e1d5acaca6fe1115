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

#include "conversion/engine.h"
#include "conversion/input_layouts.h"
#include "conversion/output_formats.h"
#include "faultdata/fault_data.h"
#include "files/input_reader.h"
#include "options.h"
#include "platform/decimal_separator.h"
#include "platform/errors.h"
#include "platform/extended.h"
#include "platform/file_access.h"
#include "platform/file_system.h"
#include "platform/messages.h"
#include "platform/output_file.h"
#include "plot_step.h"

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
    default:
#ifndef _WIN32
        if (code > 1000) return std::strerror(code - 1000);
#endif
        return "input/output error";
    }
}

// True when the token is a number that only its size makes invalid.
bool IsTooLargeForSingle(const std::string& token) {
    float value = 0;
    return ReadSingleNumber(token, value) == TNumberRead::TooLarge;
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

// The layout --input names, else the one whose test of the first bytes
// takes them, else nied. A regular file is looked at and read again from
// its start; of standard input the bytes are kept in the request and put
// before the rest. Anything else (a named pipe) is not looked at.
const conversion::TInputLayout& ChooseLayout(const TOptions& options, const TConverterStreams& streams,
                                              conversion::TInputRequest& request) {
    if (!options.Layout.empty()) return *conversion::FindInputLayout(options.Layout);
    bool detects = false;
    for (const conversion::TInputLayout& layout : conversion::InputLayouts()) detects = detects || bool(layout.Detect);
    std::string head;
    if (detects && options.Input == "-") {
        TFileHandle in = TFileHandle::Borrow(streams.Input, kStandardInput);
        head.resize(conversion::kDetectBytes);
        std::size_t have = 0;
        while (have < head.size()) {
            const TReadResult r = in.Read(head.data() + have, head.size() - have);
            if (r.ErrorCode != 0) throw EInOutError(r.ErrorCode, kStandardInput);
            if (r.Count == 0) break;
            have += r.Count;
        }
        head.resize(have);
        request.Prefix = head;
    } else if (detects && PathInfoOf(options.Input).Kind == TPathKind::Regular) {
        try {
            TFileHandle file = TFileHandle::OpenForReading(options.Input);
            head.resize(conversion::kDetectBytes);
            const TReadResult r = file.ReadAt(head.data(), head.size(), 0);
            head.resize(r.ErrorCode != 0 ? 0 : r.Count);
        } catch (const EInOutError&) {
            // The reader meets the failure with its own message.
        }
    }
    if (const conversion::TInputLayout* layout = conversion::DetectInputLayout(head)) return *layout;
    return *conversion::FindInputLayout("nied");
}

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
        conversion::TInputRequest request;
        request.Path = options.Input;
        request.Descriptor = streams.Input;
        request.Columns = options.Columns;
        request.Header = options.Header;
        request.Author = options.Author;
        request.AllMechanisms = options.AllMechanisms;
        const conversion::TInputLayout& layout = ChooseLayout(options, streams, request);
        const std::unique_ptr<conversion::TRecordSource> source = layout.Make(request);
        const conversion::TOutputFormat& format = *conversion::FindOutputFormat(options.Format);
        conversion::TConversion conversion(*source, format, options.Plane,
                                           {tuning.Threads, tuning.Routes, tuning.TemporaryBlock});
        conversion.Options.Cell = options.Cell;
        conversion.OnStage = [&stage](conversion::TStage now) {
            stage = now == conversion::TStage::Reading      ? TStage::Reading
                    : now == conversion::TStage::Converting ? TStage::Converting
                                                            : TStage::Writing;
        };
        conversion.Load();
        // A format's first look at every record reads the input twice.
        if (conversion.Surveys() && !source->Repeatable()) source->Keep();
        stage = TStage::Writing;

        // Every output is decided and prepared before anything is written,
        // and put in place only once all are complete; a picture written in
        // place or directly is written before the text.
        const std::string textOutputName = outputName;
#if PELVARO_HAVE_PLOT
        std::unique_ptr<plot::TPictureFile> picture;
        TDataSet pictureSet;
        bool drawn = false;
        auto draw = [&] {
            if (!picture || drawn) return;
            const std::vector<unsigned char> bytes =
                PictureOf(options, source->Loaded() ? *source->DataSet() : pictureSet);
            outputName = options.Plot.Path;
            picture->Write(bytes);
            outputName = textOutputName;
            drawn = true;
        };
        if (options.Plot.Have) {
            outputName = options.Plot.Path;
            picture = std::make_unique<plot::TPictureFile>(options.Plot.Path);
            outputName = textOutputName;
            // A catalogue's records are kept for the picture as they pass.
            if (!source->Loaded()) {
                conversion.OnRun = [&pictureSet](const conversion::TSourceRun& run) {
                    const std::int32_t before = pictureSet.DataCount;
                    pictureSet.DataCount += run.Given->DataCount;
                    pictureSet.Data.resize(static_cast<std::size_t>(pictureSet.DataCount) + 1);
                    std::copy(run.Given->Data.begin() + 1, run.Given->Data.begin() + 1 + run.Given->DataCount,
                              pictureSet.Data.begin() + 1 + before);
                };
            }
            if (source->Loaded()) draw();
        }
#endif
        TOutputFile text = !options.HaveOutput || options.Output == "-"
                               ? TOutputFile::Borrowed(streams.Output, kStandardOutput)
                               : TOutputFile(options.Output);
        if (text.Mode() != TWriteMode::Temporary && conversion.NeedsCheck()) {
            // An output written directly or in place keeps what it is given,
            // and an existing file is cut before its first byte: every
            // failure is met first, with the messages, and the text is
            // written by a second pass without them.
            if (!source->Repeatable()) {
                stage = TStage::Reading;
                source->Keep();
            }
            conversion.Check();
        }
#if PELVARO_HAVE_PLOT
        if (picture && picture->WritesTarget()) draw();
#endif
        stage = TStage::Writing;
        conversion.Write(text.File(), text.Mode() == TWriteMode::Direct, text.Mode() == TWriteMode::Temporary);
#if PELVARO_HAVE_PLOT
        draw();
#endif
        text.Commit();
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
