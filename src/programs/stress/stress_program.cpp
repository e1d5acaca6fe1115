// pelvaro-stress's top level: every error of the run becomes one message
// naming the file (and the line or column where the reader says), as the
// converter words it, and the exit status.
#include "stress_program.h"

#include <exception>
#include <memory>
#include <new>
#include <ostream>
#include <string_view>

#include "conversion/input_layouts.h"
#include "conversion/record_source.h"
#include "conversion/run_errors.h"
#include "options.h"
#include "platform/errors.h"
#include "platform/extended.h"
#include "platform/file_access.h"
#include "platform/file_replace.h"
#include "platform/messages.h"
#include "platform/output_file.h"
#include "stress/stress_inversion.h"
#include "stress/stress_report.h"
#include "stress_input.h"

#if PELVARO_HAVE_PLOT
#include "plot/data_set_plot.h"
#include "plot/stress_plot.h"
#endif

namespace pelvaro {

using namespace stress_program;

namespace {

// The files the run writes, in the order they are prepared, and the role
// each plays in the messages of files named twice.
struct TNamedOutput {
    const std::string* Path;
    const char* Role;
};

std::vector<TNamedOutput> NamedOutputs(const TStressOptions& options) {
    std::vector<TNamedOutput> named;
    if (!options.PlotFile.empty()) named.push_back({&options.PlotFile, "the picture"});
    if (!options.MechanismsFile.empty()) named.push_back({&options.MechanismsFile, "the mechanisms file"});
    if (!options.RealizationsFile.empty()) named.push_back({&options.RealizationsFile, "the realizations file"});
    if (!options.Output.empty()) named.push_back({&options.Output, "the output"});
    return named;
}

// One file named as two outputs, or an output that names the input (also
// through another of its names or a link): a usage error, as in the
// converter. Empty when there is none.
std::string SameFileError(const TStressOptions& options) {
    const std::vector<TNamedOutput> named = NamedOutputs(options);
    for (std::size_t a = 0; a < named.size(); ++a) {
        for (std::size_t b = a + 1; b < named.size(); ++b) {
            if (*named[a].Path == *named[b].Path || NameTheSameFile(*named[a].Path, *named[b].Path))
                return std::string(named[a].Role) + " and " + named[b].Role + " are the same file ('" + *named[a].Path + "')";
        }
        if (options.Input != "-" && NameTheSameFile(options.Input, *named[a].Path))
            return std::string(named[a].Role) + " and the input are the same file ('" + *named[a].Path + "')";
    }
    return {};
}

// The picture of the whole data set's result, or nothing without --plot.
std::string PictureBytes(const stress::TStressRun& run, const TStressInput& input, const TStressOptions& options) {
    if (options.PlotFile.empty()) return {};
#if !PELVARO_HAVE_PLOT
    // Never asked for: the option is refused when it is parsed.
    (void)run;
    (void)input;
    return {};
#else
    plot::TStressPlotOptions o;
    o.Kind = options.PlotKind == TPictureKind::Mohr    ? plot::TStressPlotKind::Mohr
             : options.PlotKind == TPictureKind::Ratio ? plot::TStressPlotKind::Ratio
                                                       : plot::TStressPlotKind::Stress;
    o.Confidence = options.Settings.Confidence;
    o.FileName = options.Input == "-" ? std::string(conversion::kStandardInputName) : plot::PictureFileName(options.Input);
    const plot::TStressPicture picture(o, std::make_shared<const stress::TStressResult>(run.All), input.Faults);
    const std::vector<unsigned char> bytes =
        plot::StressPictureBytes(picture, *plot::PictureFormatOfPath(options.PlotFile), options.PlotSize);
    return std::string(bytes.begin(), bytes.end());
#endif
}

void Write(int descriptor, const std::string& text) {
    TFileHandle out = TFileHandle::Borrow(descriptor, kStandardOutput);
    out.Write(text.data(), text.size());
}

// An output file through the platform's output-file step, with its text.
struct TOutput {
    std::string Name;  // in messages
    TOutputFile File;
    std::string Text;
};

using conversion::TStage;

int Run(const TStressOptions& options, const TStressStreams& streams, std::ostream& errors) {
    const std::string inputName = conversion::InputName(options.Input);
    TStage stage = TStage::Writing;
    std::string outputName = kStandardOutput;
    try {
        if (options.Help) {
            Write(streams.Output, UsageText());
            return 0;
        }
        if (options.Version) {
            Write(streams.Output, std::string(kProgram) + " " + PELVARO_VERSION + "\n");
            return 0;
        }
        InitFloatingPoint();
        TMessageHandlerScope messages(
            [&errors](std::string_view text) { errors << kProgram << ": warning: " << text << '\n' << std::flush; });

        stage = TStage::Reading;
        std::unique_ptr<conversion::TRecordSource> source = OpenStressInput(options, streams.Input);
        // Every output is prepared before the input is read: a file that
        // cannot be written is found before the inversion, and each file's
        // temporary name exists, to be removed on failure and on the
        // signals, from then on. Nothing is put in place before every
        // text is complete.
        stage = TStage::Writing;
        std::vector<TOutput> outputs;
        outputs.reserve(4);
        for (const TNamedOutput& named : NamedOutputs(options)) {
            outputName = *named.Path;
            outputs.push_back({*named.Path, TOutputFile(*named.Path), {}});
        }
        if (options.Output.empty()) {
            outputName = kStandardOutput;
            outputs.push_back({kStandardOutput, TOutputFile::Borrowed(streams.Output, kStandardOutput), {}});
        }

        stage = TStage::Reading;
        const TStressInput input = ReadStressInput(*source, options);
        // The records as read are not needed by the inversion.
        source.reset();
        stage = TStage::Converting;
        stress::TInversionSettings settings = options.Settings;
        settings.KeepFits = !options.MechanismsFile.empty() || (!options.PlotFile.empty() && options.PlotKind == TPictureKind::Mohr);
        settings.KeepRealizations = true;
        stress::TStressRun run;
        run.All = stress::InvertStress(input.Faults, settings);
        if (input.Grouped) {
            run.Grouped = true;
            if (input.Ungrouped > 0) {
                errors << kProgram << ": warning: " << input.Ungrouped
                       << (input.Ungrouped == 1 ? " mechanism belongs" : " mechanisms belong")
                       << " to no group (no text or position)\n";
            }
            run.Groups = stress::InvertGroups(input.Faults, input.Groups, options.MinPerCell, settings,
                                              [&](const std::string& text) {
                                                  errors << kProgram << ": warning: " << text << '\n';
                                              });
        }
        // Every text and the picture are made before anything is written,
        // so that one that cannot be made leaves every output as it was.
        std::size_t k = 0;
        if (!options.PlotFile.empty()) outputs[k++].Text = PictureBytes(run, input, options);
        if (!options.MechanismsFile.empty()) outputs[k++].Text = stress::MechanismsCsv(run, input.Angles, input.Lines);
        if (!options.RealizationsFile.empty()) outputs[k++].Text = stress::RealizationsCsv(run);
        outputs[k].Text = stress::ReportText(run, options.Format, options.Settings);

        // The files nobody sees before they are renamed first, then those
        // that keep what they are given: standard output, a device or a
        // pipe, and last a file written in place (cut at its first write),
        // so that a write that fails changes as little as it can; then the
        // renames.
        stage = TStage::Writing;
        for (const TWriteMode mode : {TWriteMode::Temporary, TWriteMode::Direct, TWriteMode::InPlace}) {
            for (TOutput& out : outputs) {
                if (out.File.Mode() != mode) continue;
                outputName = out.Name;
                out.File.File().Write(out.Text.data(), out.Text.size());
            }
        }
        for (TOutput& out : outputs) {
            outputName = out.Name;
            out.File.Commit();
        }
        return 0;
    } catch (const stress::EStressError& e) {
        errors << kProgram << ": " << inputName << ": " << e.what() << '\n';
    } catch (const EInOutError& e) {
        errors << kProgram << ": ";
        conversion::WriteInOutError(errors, e, stage, inputName, outputName);
    } catch (const EOverflow&) {
        if (stage == TStage::Reading) {
            errors << kProgram << ": " << inputName << ": a value is too large for single precision\n";
        } else {
            errors << kProgram << ": " << inputName << ": floating-point overflow in the inversion\n";
        }
    } catch (const EMathError& e) {
        errors << kProgram << ": " << inputName << ": " << conversion::MathErrorText(e) << " in the inversion\n";
    } catch (const std::bad_alloc&) {
        errors << kProgram << ": " << inputName << ": not enough memory\n";
    } catch (const std::exception& e) {
        errors << kProgram << ": " << e.what() << '\n';
    }
    return 1;
}

}  // namespace

int RunStress(const std::vector<std::string>& arguments, const TStressStreams& streams) {
    std::ostream& errors = *streams.Errors;
    TStressOptions options;
    std::string usageError = ParseArguments(arguments, options);
    if (usageError.empty() && !options.Help && !options.Version) usageError = SameFileError(options);
    if (!usageError.empty()) {
        errors << kProgram << ": " << usageError << "\nTry 'pelvaro-stress --help' for more information.\n";
        return 2;
    }
    return Run(options, streams, errors);
}

}  // namespace pelvaro
