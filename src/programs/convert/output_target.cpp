// Where the converter's output goes.
#include "output_target.h"

#include "platform/errors.h"
#include "platform/file_replace.h"
#include "platform/file_system.h"

namespace pelvaro::convert {

namespace {

// Removes a file made by this run unless it is kept.
class TCreatedFile {
public:
    explicit TCreatedFile(std::string path) : path_(std::move(path)) {}
    ~TCreatedFile() {
        if (!kept_) RemoveFileQuietly(path_);
    }
    TCreatedFile(const TCreatedFile&) = delete;
    TCreatedFile& operator=(const TCreatedFile&) = delete;
    void Keep() { kept_ = true; }

private:
    std::string path_;
    bool kept_ = false;
};

// The existing file, held since the start, gets the new text under its own
// identity: every name and every property stays, but a failed write leaves
// a leading part of the text.
void WriteInPlace(TFileHandle& existing, const TProducer& produce) {
    existing.Truncate();
    produce(existing, TWriteMode::InPlace);
    existing.Close();
}

// A missing target whose folder takes no temporary file is created itself
// (a file made here, so it is removed again when a write fails).
void CreateInPlace(const std::string& path, const TProducer& produce) {
    TFileHandle file = TFileHandle::CreateNewForWriting(path);
    TCreatedFile created(path);
    GiveNewFileMode(file);
    produce(file, TWriteMode::InPlace);
    file.Close();
    created.Keep();
}

// A regular file (or a missing one) gets the whole text in a temporary file
// beside it, which takes over its permission bits, owner and group and is
// renamed over it at the end, so that a failure leaves it unchanged. The
// target is held locked as a writer would hold it meanwhile, so the sharing
// rules and the read-only rule apply as to the desktop's Save. It is written
// in place instead where a replacement would change what the file is (it
// has further names, hard links, or an owner or group that cannot be kept)
// or cannot be made (its folder may not be written); the conversion is
// complete by then, so only a failed write can leave it partly written.
void ReplaceFile(const TOutputTarget& target, const TProducer& produce) {
    TFileHandle existing = TFileHandle::LockForReplacing(target.Path);
    if (existing.IsOpen() && target.Links > 1) return WriteInPlace(existing, produce);

    const std::string temporaryPath = TemporaryNameBeside(target.Path);
    TFileHandle file;
    try {
        file = TFileHandle::CreateNewForWriting(temporaryPath);
    } catch (const EInOutError& e) {
        if (e.ErrorCode() != io_codes::AccessDenied) throw;
    }
    if (!file.IsOpen()) {
        return existing.IsOpen() ? WriteInPlace(existing, produce) : CreateInPlace(target.Path, produce);
    }
    bool keptIdentity = true;
    {
        TCreatedFile temporary(temporaryPath);
        if (!existing.IsOpen()) {
            GiveNewFileMode(file);
        } else {
            keptIdentity = TakeOverIdentity(file, existing);
        }
        if (keptIdentity) {
            produce(file, TWriteMode::Temporary);
            file.Sync();
            file.Close();
            // Windows renames over no file that is open: the hold ends there.
            if (existing.IsOpen()) {
                existing.ReplaceWith(temporaryPath);
            } else {
                RenameFile(temporaryPath, target.Path);
            }
            temporary.Keep();
            return;
        }
        file.Close();
    }
    WriteInPlace(existing, produce);
}

// A named pipe is written directly; one that no program reads would make the
// write wait, so its open fails at once, and says so.
void WriteToPipe(const std::string& path, const TProducer& produce) {
    TFileHandle file;
    try {
        file = TFileHandle::CreateForWriting(path);
    } catch (const EInOutError& e) {
        if (e.ErrorCode() == io_codes::NoUsableTarget) throw EInOutError(kPipeWithoutReader, e.Path());
        throw;
    }
    produce(file, TWriteMode::Direct);
    file.Close();
}

// A symbolic link is followed, also one that leads to no file yet: the file
// it leads to is replaced or created, and the link stays. A device is
// written directly, as is anything else (which the open refuses); a Windows
// device name (aux.kfl) is refused, as no file would be written.
void WriteToPath(const std::string& path, const TProducer& produce) {
    RefuseDeviceNameAsOutput(path);
    const TOutputTarget target = InspectOutputTarget(path);
    switch (target.Kind) {
    case TTargetKind::Missing:
    case TTargetKind::Regular: ReplaceFile(target, produce); return;
    case TTargetKind::Pipe: WriteToPipe(path, produce); return;
    default: {
        TFileHandle file = TFileHandle::CreateForWriting(path);
        produce(file, TWriteMode::Direct);
        file.Close();
    }
    }
}

}  // namespace

void WriteOutput(const TOptions& options, const TConverterStreams& streams, const TProducer& produce) {
    if (!options.HaveOutput || options.Output == "-") {
        TFileHandle out = TFileHandle::Borrow(streams.Output, kStandardOutput);
        produce(out, TWriteMode::Direct);
        return;
    }
    WriteToPath(options.Output, produce);
}

}  // namespace pelvaro::convert
