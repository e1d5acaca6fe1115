// The converter's top level: runs the conversion and turns every error of the
// run into a message naming the file and, for an invalid number, the line and
// token. Its command line, pipeline and output are units of their own.
#include "converter.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <new>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "conversion/engine.h"
#include "conversion/run_errors.h"
#include "conversion/input_layouts.h"
#include "conversion/output_formats.h"
#include "conversion/outputs.h"
#include "platform/parts.h"
#include "faultdata/fault_data.h"
#include "options.h"
#include "conversion/record_place.h"
#include "platform/decimal_separator.h"
#include "platform/errors.h"
#include "platform/extended.h"
#include "platform/file_access.h"
#include "platform/messages.h"
#include "platform/output_file.h"
#include "plot_step.h"

namespace pelvaro {

using namespace convert;
using conversion::EPlacedError;

namespace {

using conversion::TStage;

void WriteText(int descriptor, std::string_view text) {
    TFileHandle out = TFileHandle::Borrow(descriptor, kStandardOutput);
    out.Write(text.data(), text.size());
}

// Runs the whole conversion. Every error of the run ends here, with a
// message naming the file and, for an invalid number, the line and token.
int Convert(const TOptions& options, const TConverterStreams& streams, const TConverterTuning& tuning,
            std::ostream& errors) {
    const std::string inputName = conversion::InputName(options.Input);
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
        const conversion::TOutputFormat& format = *conversion::FindOutputFormat(options.Format);
        request.CarryTexts = format.Needs.Carried;
        const std::unique_ptr<conversion::TRecordSource> source =
            conversion::ChooseInputLayout(options.Layout, request).Make(request);
        conversion::TConversion conversion(*source, format, options.Plane, {tuning.Threads, tuning.TemporaryBlock});
        conversion.Options.Cell = options.Cell;
        conversion.OnStage = [&stage](TStage now) { stage = now; };
        conversion::TOutputs outputs;
        if (options.HaveOutput && options.Output != "-") outputs.Path = options.Output;
        outputs.Descriptor = streams.Output;
        outputs.DescriptorName = kStandardOutput;
        if (options.Plot.Have) {
            outputs.PicturePath = options.Plot.Path;
            outputs.Draw = [&options](const TDataSet& set) { return PictureOf(options, set); };
        }
        outputs.OnTarget = [&outputName](const std::string& name) { outputName = name; };
        conversion::ConvertInto(conversion, *source, outputs);
        return kExitSuccess;
    } catch (const ETemporaryCopyError& e) {
        errors << kProgram << ": cannot copy " << inputName << " into the temporary folder '" << e.Folder
               << "' (TMPDIR): " << conversion::FileErrorReason(e.ErrorCode()) << " (error " << e.ErrorCode() << ")\n";
    } catch (const EInOutError& e) {
        errors << kProgram << ": ";
        conversion::WriteInOutError(errors, e, stage, inputName, outputName);
    } catch (const EPlacedError& e) {
        // A failure of the passes at its record's place.
        errors << kProgram << ": " << e.Place << ": ";
        try {
            std::rethrow_exception(e.Original);
        } catch (const EOverflow&) {
            errors << "floating-point overflow in the conversion\n";
        } catch (const EMathError& m) {
            errors << conversion::MathErrorText(m) << " in the conversion\n";
        } catch (const std::exception& other) {
            errors << other.what() << '\n';
        }
    } catch (const EOverflow&) {
        if (stage == TStage::Reading) {
            errors << kProgram << ": " << inputName << ": a value is too large for single precision\n";
        } else {
            errors << kProgram << ": " << inputName << ": floating-point overflow in the conversion\n";
        }
    } catch (const EMathError& e) {
        errors << kProgram << ": " << inputName << ": " << conversion::MathErrorText(e) << " in the conversion\n";
    } catch (const std::bad_alloc&) {
        errors << kProgram << ": " << inputName << ": not enough memory\n";
    } catch (const std::exception& e) {
        errors << kProgram << ": " << e.what() << '\n';
    }
    return kExitFailure;
}

}  // namespace

int TConverterTuning::DefaultThreads() { return std::min(UsableCores(), 8); }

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
