// Where the converter's output goes.
#include "output_target.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <iomanip>
#include <random>
#include <sstream>

namespace pelvaro::convert {

namespace {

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
    const std::size_t slash = target.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    // Room for the suffix within the 255 bytes of a file name.
    if (base.size() > 200) base.resize(200);
    std::random_device random;
    std::ostringstream suffix;
    suffix << std::hex << std::setfill('0') << std::setw(8) << random() << std::setw(8) << random();
    return folder + "." + base + ".pelvaro-" + suffix.str();
}

mode_t NewFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// A regular file (or a missing one) gets the whole text in a temporary file in
// the same folder, renamed over it at the end; the target is held locked as a
// writer would hold it, so the sharing rules and the read-only rule apply as to
// the desktop's Save. A device or a pipe is written directly.
void WriteToPath(const std::string& path, const TProducer& produce) {
    struct stat st {};
    const bool exists = ::stat(path.c_str(), &st) == 0;
    if (path.empty() || (exists && !S_ISREG(st.st_mode))) {
        TFileHandle file = TFileHandle::CreateForWriting(path);
        produce(file, false);
        file.Close();
        return;
    }
    std::string target = path;
    struct stat link {};
    if (::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
        // Replace the file the link points to, not the link.
        if (char* resolved = ::realpath(path.c_str(), nullptr)) {
            target = resolved;
            std::free(resolved);
        }
    }
    TFileHandle existing = TFileHandle::LockForReplacing(target);
    const std::string temporaryPath = TemporaryNameBeside(target);
    TFileHandle file = TFileHandle::CreateNewForWriting(temporaryPath);
    TTemporaryFile temporary(temporaryPath);
    file.SetMode(existing.IsOpen() ? existing.Mode() : NewFileMode());
    produce(file, true);
    file.Sync();
    file.Close();
    RenameFile(temporaryPath, target);
    temporary.Keep();
}

}  // namespace

void WriteOutput(const TOptions& options, const TConverterStreams& streams, const TProducer& produce) {
    if (!options.HaveOutput || options.Output == "-") {
        TFileHandle out = TFileHandle::Borrow(streams.Output, kStandardOutput);
        produce(out, false);
        return;
    }
    WriteToPath(options.Output, produce);
}

}  // namespace pelvaro::convert
