// A conversion into its outputs.
#include "conversion/outputs.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "platform/output_file.h"

namespace pelvaro::conversion {

void ConvertInto(TConversion& conversion, TRecordSource& source, const TOutputs& outputs) {
    const std::string textName = outputs.Path.empty() ? outputs.DescriptorName : outputs.Path;
    auto target = [&](const std::string& name) {
        if (outputs.OnTarget) outputs.OnTarget(name);
    };
    auto stage = [&](TStage now) {
        if (conversion.OnStage) conversion.OnStage(now);
    };
    conversion.Load();
    // A format's first look at every record reads the input twice.
    if (conversion.Surveys() && !source.Repeatable()) source.Keep();
    stage(TStage::Writing);

    std::optional<TOutputFile> picture;
    TDataSet pictureSet;
    bool drawn = false;
    auto draw = [&] {
        if (!picture || drawn) return;
        const std::vector<unsigned char> bytes = outputs.Draw(source.Loaded() ? *source.DataSet() : pictureSet);
        target(outputs.PicturePath);
        picture->File().Write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        target(textName);
        drawn = true;
    };
    if (!outputs.PicturePath.empty()) {
        target(outputs.PicturePath);
        picture.emplace(outputs.PicturePath);
        target(textName);
        // A catalogue's records are kept for the picture as they pass.
        if (!source.Loaded()) {
            conversion.OnRun = [&pictureSet](const TSourceRun& run) {
                const std::int32_t before = pictureSet.DataCount;
                pictureSet.DataCount += run.Given->DataCount;
                pictureSet.Data.resize(static_cast<std::size_t>(pictureSet.DataCount) + 1);
                std::copy(run.Given->Data.begin() + 1, run.Given->Data.begin() + 1 + run.Given->DataCount,
                          pictureSet.Data.begin() + 1 + before);
            };
        }
        // Drawn at once where nothing but its own file is written yet.
        if (source.Loaded() && picture->Mode() == TWriteMode::Temporary) draw();
    }
    TOutputFile text =
        outputs.Path.empty() ? TOutputFile::Borrowed(outputs.Descriptor, outputs.DescriptorName) : TOutputFile(outputs.Path);
    if (text.Mode() != TWriteMode::Temporary && conversion.NeedsCheck()) {
        // An output written directly or in place keeps what it is given,
        // and an existing file is cut before its first byte: every failure
        // is met first, with the messages, and the text is written by a
        // second pass without them.
        if (!source.Repeatable()) {
            stage(TStage::Reading);
            source.Keep();
        }
        conversion.Check();
    }
    if (picture && picture->Mode() != TWriteMode::Temporary) draw();
    stage(TStage::Writing);
    conversion.Write(text.File(), text.Mode() == TWriteMode::Direct, text.Mode() == TWriteMode::Temporary);
    draw();
    text.Commit();
    if (picture) {
        target(outputs.PicturePath);
        picture->Commit();
    }
}

}  // namespace pelvaro::conversion
