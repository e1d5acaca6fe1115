// The Stress inversion window's commands.
#include "commands/stress_view.h"

#include <exception>
#include <optional>

#include "platform/parts.h"
#include "plot/data_set_plot.h"
#include "plot/picture_file.h"
#include "stress/stress_parallel.h"
#include "stress/stress_report.h"

namespace pelvaro::ui {

// One inversion: its data and settings, what its worker reports, and its
// result. The worker writes Result, Error and Cancelled before it posts
// Finished, and nothing after.
struct TStressCommands::TJob {
    std::vector<stress::TFault> Faults;
    stress::TInversionSettings Settings;
    std::uint64_t Open = 0;
    std::atomic<bool> Cancel{false};
    std::atomic<double> Progress{0};
    std::atomic<bool> ProgressPosted{false};
    std::shared_ptr<const stress::TStressResult> Result;
    std::string Error;
    bool Cancelled = false;
};

TStressCommands::TStressCommands(TWindowOperations& window) : window_(window) {
    settings_.Threads = stress::DefaultThreads();
}

TStressCommands::~TStressCommands() { Stop(); }

void TStressCommands::DataOpened(const TDataSet& set, std::string_view path) {
    faults_.clear();
    faults_.reserve(static_cast<std::size_t>(set.DataCount));
    for (std::int32_t r = 1; r <= set.DataCount; ++r) {
        const TDat& d = set.Data[static_cast<std::size_t>(r)];
        faults_.push_back(stress::FaultOf(d.Strike, d.Dip, d.Rake));
    }
    fileName_ = plot::PictureFileName(path);
    haveData_ = true;
    ++opened_;
    // The inversion runs only once somebody looks at it.
    if (shown_) Start();
    else Stop();
}

void TStressCommands::MenuStressClick() {
    shown_ = true;
    window_.ShowStressWindow();
    const bool current = inverted_ == opened_ && state_.Phase == TStressViewState::TPhase::Done;
    if (!haveData_ || job_ || current) {
        Show();
        return;
    }
    Start();
}

void TStressCommands::CancelClick() {
    if (job_) job_->Cancel = true;
}

void TStressCommands::InvertClick() {
    if (!haveData_ || job_) return;
    Start();
}

void TStressCommands::SaveResultsClick() {
    if (state_.Phase != TStressViewState::TPhase::Done) return;
    const std::optional<std::string> chosen = window_.ChooseFileToSaveResults();
    if (!chosen) return;
    const std::size_t dot = chosen->find_last_of('.');
    std::string ext = dot == std::string::npos ? std::string() : chosen->substr(dot + 1);
    for (char& c : ext) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    stress::TStressRun run;
    run.All = *state_.Result;
    const std::string text =
        stress::ReportText(run, ext == "json" ? stress::TReportFormat::Json : stress::TReportFormat::Text, settings_);
    plot::TPictureFile file(*chosen, std::vector<unsigned char>(text.begin(), text.end()));
    file.Commit();
}

void TStressCommands::SavePictureClick(plot::TStressPlotKind kind) {
    if (state_.Phase != TStressViewState::TPhase::Done) return;
    const std::optional<std::string> chosen = window_.ChooseFileToSaveStressPicture();
    if (!chosen) return;
    const std::optional<plot::TPictureFormat> format = plot::PictureFormatOfPath(*chosen);
    if (!format) throw plot::EPlotError("The name of a picture ends in .svg, .pdf or .png");
    plot::SaveStressPicture(*state_.Pictures[static_cast<std::size_t>(kind)], *chosen, *format, plot::kDefaultPngSide);
}

void TStressCommands::Start() {
    Stop();
    auto job = std::make_shared<TJob>();
    job->Faults = faults_;
    job->Settings = settings_;
    // The Mohr picture draws every chosen plane.
    job->Settings.KeepFits = true;
    job->Settings.KeepRealizations = true;
    job->Open = opened_;
    job_ = job;
    state_ = TStressViewState();
    state_.Phase = TStressViewState::TPhase::Running;
    state_.FileName = fileName_;
    state_.Mechanisms = faults_.size();
    Show();
    const std::weak_ptr<TStressCommands*> self = self_;
    worker_ = StartThread([this, self, job] {
        stress::TInversionSettings settings = job->Settings;
        settings.Progress = [this, &self, &job](double done) {
            job->Progress = done;
            // One progress task waits at a time; it shows the latest share.
            if (!job->ProgressPosted.exchange(true)) {
                window_.PostToUiThread([self, job] {
                    if (const auto alive = self.lock()) (*alive)->Progressed(job);
                });
            }
            return !job->Cancel;
        };
        try {
            job->Result = std::make_shared<const stress::TStressResult>(stress::InvertStress(job->Faults, settings));
        } catch (const stress::EStressCancelled&) {
            job->Cancelled = true;
        } catch (const std::exception& e) {
            job->Error = e.what();
        } catch (...) {
            job->Error = "Unknown error";
        }
        window_.PostToUiThread([self, job] {
            if (const auto alive = self.lock()) (*alive)->Finished(job);
        });
    });
}

void TStressCommands::Stop() {
    if (job_) job_->Cancel = true;
    if (worker_.joinable()) worker_.join();
    job_.reset();
}

void TStressCommands::Show() { window_.ShowStressState(state_); }

void TStressCommands::Progressed(const std::shared_ptr<TJob>& job) {
    job->ProgressPosted = false;
    if (job != job_) return;
    state_.Progress = job->Progress;
    Show();
}

void TStressCommands::Finished(const std::shared_ptr<TJob>& job) {
    // A job stopped for newer data has been joined already.
    if (job != job_) return;
    if (worker_.joinable()) worker_.join();
    job_.reset();
    inverted_ = job->Open;
    if (job->Cancelled) {
        state_.Phase = TStressViewState::TPhase::Cancelled;
        state_.Text = "Cancelled.";
    } else if (!job->Result) {
        state_.Phase = TStressViewState::TPhase::Failed;
        state_.Text = job->Error;
    } else {
        state_.Phase = TStressViewState::TPhase::Done;
        state_.Progress = 1;
        state_.Result = job->Result;
        stress::TStressRun run;
        run.All = *job->Result;
        state_.Text = stress::ReportText(run, stress::TReportFormat::Text, settings_);
        for (const plot::TStressPlotKind kind :
             {plot::TStressPlotKind::Stress, plot::TStressPlotKind::Mohr, plot::TStressPlotKind::Ratio}) {
            plot::TStressPlotOptions o;
            o.Kind = kind;
            o.Confidence = settings_.Confidence;
            o.FileName = fileName_;
            state_.Pictures[static_cast<std::size_t>(kind)] =
                std::make_shared<const plot::TStressPicture>(o, job->Result, job->Faults);
        }
    }
    Show();
}

}  // namespace pelvaro::ui
