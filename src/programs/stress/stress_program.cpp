// pelvaro-stress's top level: every error of the run becomes one message
// naming the file (and the line where the reader says), and the exit status.
#include "stress_program.h"

#include <cstring>
#include <new>
#include <ostream>

#include "formats/catalogue_fields.h"
#include "options.h"
#include "output_files.h"
#include "platform/errors.h"
#include "platform/file_access.h"
#include "stress/stress_inversion.h"
#include "stress_input.h"
#include "stress/stress_report.h"

#if PELVARO_HAVE_PLOT
#include <memory>

#include "plot/data_set_plot.h"
#include "plot/stress_plot.h"
#endif

namespace pelvaro {

using namespace stress_program;

namespace {

std::string ReasonText(int code) {
    switch (code) {
    case io_codes::FileNotFound: return "no such file";
    case io_codes::PathNotFound: return "no such folder, or the path is invalid";
    case io_codes::TooManyOpenFiles: return "too many open files";
    case io_codes::AccessDenied: return "access denied";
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
    o.FileName = options.Input == "-" ? std::string(kStandardInput) : plot::PictureFileName(options.Input);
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

int Run(const TStressOptions& options, const TStressStreams& streams, std::ostream& errors) {
    const std::string inputName = options.Input == "-" ? std::string(kStandardInput) : options.Input;
    bool writing = false;
    TOutputFiles files;
    try {
        if (options.Help) {
            Write(streams.Output, UsageText());
            return 0;
        }
        if (options.Version) {
            Write(streams.Output, std::string(kProgram) + " " + PELVARO_VERSION + "\n");
            return 0;
        }
        const TStressInput input = ReadStressInput(options, streams.Input);
        stress::TInversionSettings settings = options.Settings;
        settings.KeepFits = !options.MechanismsFile.empty() || (!options.PlotFile.empty() && options.PlotKind == TPictureKind::Mohr);
        settings.KeepRealizations = true;
        stress::TStressRun run;
        try {
            run.All = stress::InvertStress(input.Faults, settings);
        } catch (const stress::EStressError& e) {
            errors << kProgram << ": " << inputName << ": " << e.what() << '\n';
            return 1;
        }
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
        // The picture is drawn before anything is written, so that a picture
        // that cannot be made leaves every output as it was.
        const std::string picture = PictureBytes(run, input, options);
        writing = true;
        if (!options.PlotFile.empty()) files.Stage(options.PlotFile, picture, streams.Output);
        if (!options.MechanismsFile.empty()) files.Stage(options.MechanismsFile, stress::MechanismsCsv(run, input.Angles, input.Lines), streams.Output);
        if (!options.RealizationsFile.empty()) files.Stage(options.RealizationsFile, stress::RealizationsCsv(run), streams.Output);
        files.Stage(options.Output, stress::ReportText(run, options.Format, options.Settings), streams.Output);
        files.Commit();
        return 0;
    } catch (const EInOutError& e) {
        errors << kProgram << ": ";
        if (!writing && e.ErrorCode() == io_codes::InvalidNumber) {
            errors << inputName << ':' << e.Line() << ": invalid number '" << e.Token() << "'\n";
        } else {
            const std::string out = files.FailingPath().empty() ? std::string(kStandardOutput) : files.FailingPath();
            errors << (writing ? "cannot write '" + out + "'" : "cannot read '" + inputName + "'") << ": "
                   << ReasonText(e.ErrorCode()) << " (error " << e.ErrorCode() << ")\n";
        }
    } catch (const formats::ECatalogueError& e) {
        errors << kProgram << ": " << e.what() << '\n';
    } catch (const EOverflow&) {
        errors << kProgram << ": " << inputName << ": a value is too large for single precision\n";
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
    const std::string usageError = ParseArguments(arguments, options);
    if (!usageError.empty()) {
        errors << kProgram << ": " << usageError << "\nTry 'pelvaro-stress --help' for more information.\n";
        return 2;
    }
    return Run(options, streams, errors);
}

}  // namespace pelvaro
