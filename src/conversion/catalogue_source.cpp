// A catalogue as a record source: its bytes read in runs by its layout's
// reader, each run handed to the engine and dropped before the next is read.
#include <cstdio>
#include <memory>
#include <string>
#include <utility>

#include "conversion/input_layouts.h"
#include "formats/plane_difference.h"
#include "mechanism/mechanism.h"
#include "platform/byte_source.h"
#include "platform/errors.h"
#include "platform/file_access.h"
#include "platform/output_file.h"
#include "platform/file_system.h"
#include "platform/messages.h"
#include "conversion/passes.h"
#include "conversion/record_place.h"

namespace pelvaro::conversion {

namespace {

// Records per run: the passes split a run over the threads, and a run's
// records, mechanisms, texts and output stay within a few MB.
constexpr std::size_t kRunRecords = 32768;

template <class T>
std::string Angles(const T& p) {
    char text[96];
    std::snprintf(text, sizeof text, "%g/%g/%g", static_cast<double>(p.Strike), static_cast<double>(p.Dip),
                  static_cast<double>(p.Rake));
    return text;
}

std::string Degrees(double d) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", d);
    return text;
}

class TCatalogueSource final : public TRecordSource {
public:
    TCatalogueSource(const TInputRequest& request, TRunReaderFactory reader, TCatalogueLayout layout)
        : request_(request), makeReader_(std::move(reader)), kind_(layout) {
        const std::string& path = request.Path;
        name_ = InputName(path);
        if (path != "-" && PathInfoOf(path).Kind == TPathKind::Regular) {
            file_ = TFileHandle::OpenForReading(path);
            if (file_.Kind() == TFileKind::Regular) {
                atOffsets_ = true;
                return;
            }
        } else if (path == "-") {
            file_ = TFileHandle::Borrow(request.Descriptor, name_);
        } else {
            file_ = TFileHandle::OpenForReading(path);
        }
    }

    const std::string& Name() const override { return name_; }
    bool Repeatable() const override { return atOffsets_; }

    // Standard input, a pipe or a device is copied into a temporary file
    // (named only while it is written), so that memory stays bounded on
    // every route.
    void Keep() override {
        if (atOffsets_) return;
        std::size_t size = 0;
        file_ = CopyIntoTemporaryFile(file_, request_, name_, size);
        atOffsets_ = true;
    }

    void Restart() override {
        reader_.reset();
        blocks_.reset();
    }

    bool NextRun(TSourceRun& out) override {
        if (!reader_) {
            if (atOffsets_) {
                blocks_ = std::make_unique<TFileBytesAt>(file_);
            } else if (!request_.Prefix.empty()) {
                blocks_ = std::make_unique<TPrefixedBytes>(request_.Prefix, std::make_unique<TFileBytes>(file_));
            } else {
                blocks_ = std::make_unique<TFileBytes>(file_);
            }
            reader_ = makeReader_(*blocks_, name_, request_);
            before_ = 0;
        }
        before_ += given_.DataCount;
        given_.DataCount = 0;
        const bool more = reader_->ReadRun(run_, kRunRecords);
        if (!more && before_ == 0 && given_.DataCount == 0 && kind_.NeedsRecords)
            throw EPelvaroError("no focal mechanisms in " + name_);
        layout_ = reader_->Layout();
        carries_ = reader_->Carries();
        out = TSourceRun{};
        if (!more) return false;
        const auto n = static_cast<std::int32_t>(run_.Entries.size());
        ResizeData(given_, n);
        given_.DataCount = n;
        for (std::int32_t i = 1; i <= n; ++i) {
            const formats::TCatalogueEntry& e = run_.Entries[static_cast<std::size_t>(i - 1)];
            TDat& d = given_.Data[static_cast<std::size_t>(i)];
            d.Strike = e.Strike;
            d.Dip = e.Dip;
            d.Rake = e.Rake;
        }
        out.Given = &given_;
        out.Before = before_;
        out.Catalogue = &run_;
        return true;
    }

    // The listed second plane is the auxiliary plane where one is written;
    // the computed one then only tells how far the listed one is off.
    void AfterPasses(TSourceRun& run, const TSourceNeeds& needs) override {
        if (!kind_.ListsSecondPlane || !needs.SecondPlane) return;
        const auto n = static_cast<std::int32_t>(run_.Entries.size());
        ResizeData(second_, n);
        second_.DataCount = n;
        for (std::int32_t i = 1; i <= n; ++i) {
            const formats::TCatalogueEntry& e = run_.Entries[static_cast<std::size_t>(i - 1)];
            TDat& d = second_.Data[static_cast<std::size_t>(i)];
            d.Strike = e.Strike2;
            d.Dip = e.Dip2;
            d.Rake = e.Rake2;
            const TPlaneAngles a = AuxiliaryPlane(e.Strike, e.Dip, e.Rake);
            if (!e.HasSecond) {
                // A record with one listed plane: the computed one.
                d.Strike = a.Strike;
                d.Dip = a.Dip;
                d.Rake = a.Rake;
                continue;
            }
            const double off = formats::PlaneDifferenceDegrees(e.Strike2, e.Dip2, e.Rake2, a.Strike, a.Dip, a.Rake);
            if (!(off > 1.0)) continue;
            ShowMessage(name_ + ":" + std::to_string(e.Line) + ": the second plane " + Angles(d) +
                        " is not the auxiliary plane " + Angles(a) + " of the first (" + Degrees(off) +
                        " degrees apart); the listed plane is used");
        }
        TNoGrid noGrid;
        const TRecordPlaces places{&second_, false,
                                   [this, &run](std::int32_t i, int angle) { return PlaceOf(run, i, angle, true); }};
        RunPasses(second_, noGrid, needs.Threads, &places);
        run.Listed = &second_;
    }

    // Its line and the column of an angle (of the first plane, or of the
    // listed second one).
    std::string PlaceOf(const TSourceRun&, std::int32_t i, int angle, bool second) const override {
        std::string place = name_ + ":" + std::to_string(run_.Entries[static_cast<std::size_t>(i - 1)].Line);
        if (angle >= 0) {
            const std::string& column =
                layout_.Name[static_cast<std::size_t>((second ? formats::kStrike2 : formats::kStrike) + angle)];
            if (!column.empty()) place += ": column " + column;
        }
        return place;
    }

    formats::TWriterSource Describe() const override {
        formats::TWriterSource source;
        source.Name = name_;
        source.Columns = layout_.Name;
        source.Carries = carries_;
        return source;
    }
    bool CarriesFields() const override { return true; }

private:
    TInputRequest request_;
    TRunReaderFactory makeReader_;
    TCatalogueLayout kind_;
    std::string name_;
    TFileHandle file_;
    bool atOffsets_ = false;  // read at offsets from the start for each pass
    std::unique_ptr<TByteSource> blocks_;
    std::unique_ptr<TRunReader> reader_;
    formats::TCatalogueRun run_;
    formats::TColumnLayout layout_;
    std::array<bool, formats::kCarriedKinds> carries_{};
    TDataSet given_, second_;
    std::int32_t before_ = 0;
};

}  // namespace

TFileHandle CopyIntoTemporaryFile(TFileHandle& file, const TInputRequest& request, const std::string& name,
                                  std::size_t& size, std::size_t blockSize) {
    TScratchFile spool("pelvaro-input");
    TPrefixedBytes bytes(request.Prefix, std::make_unique<TFileBytes>(file, blockSize));
    size = 0;
    for (;;) {
        int errorCode = 0;
        const std::string_view block = bytes.NextBlock(errorCode);
        if (errorCode != 0) throw EInOutError(errorCode, name);
        if (block.empty()) break;
        spool.Write(block.data(), block.size());
        size += block.size();
    }
    return spool.ReadBack();
}

std::unique_ptr<TRecordSource> MakeCatalogueSource(const TInputRequest& request, TRunReaderFactory reader,
                                                   TCatalogueLayout layout) {
    return std::make_unique<TCatalogueSource>(request, std::move(reader), layout);
}

}  // namespace pelvaro::conversion
