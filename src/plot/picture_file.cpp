// Picture files replaced as a whole.
#include "plot/picture_file.h"

#include <sys/stat.h>

#include <iomanip>
#include <random>
#include <sstream>

#include "platform/file_access.h"

namespace pelvaro::plot {

namespace {

std::string TemporaryNameBeside(const std::string& target) {
    const std::size_t slash = target.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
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

}  // namespace

TPictureFile::TPictureFile(std::string target, std::vector<unsigned char> bytes)
    : target_(std::move(target)), bytes_(std::move(bytes)) {
    struct stat st {};
    if (target_.empty() || (::stat(target_.c_str(), &st) == 0 && !S_ISREG(st.st_mode))) {
        // Opened now so that an unusable target fails before anything else
        // is written; written by Commit.
        TFileHandle::CreateForWriting(target_).Close();
        return;
    }
    // The target is locked as a writer would lock it while the new file is
    // written, so the same sharing and read-only rules apply as to any save.
    TFileHandle existing = TFileHandle::LockForReplacing(target_);
    const std::string temporary = TemporaryNameBeside(target_);
    TFileHandle file = TFileHandle::CreateNewForWriting(temporary);
    try {
        file.SetMode(existing.IsOpen() ? existing.Mode() : NewFileMode());
        file.Write(reinterpret_cast<const char*>(bytes_.data()), bytes_.size());
        file.Sync();
        file.Close();
    } catch (...) {
        RemoveFileQuietly(temporary);
        throw;
    }
    temporary_ = temporary;
    std::vector<unsigned char>().swap(bytes_);
}

TPictureFile::~TPictureFile() {
    if (!committed_ && !temporary_.empty()) RemoveFileQuietly(temporary_);
}

void TPictureFile::Commit() {
    if (committed_) return;
    if (temporary_.empty()) {
        TFileHandle file = TFileHandle::CreateForWriting(target_);
        file.Write(reinterpret_cast<const char*>(bytes_.data()), bytes_.size());
        file.Close();
    } else {
        RenameFile(temporary_, target_);
    }
    committed_ = true;
}

}  // namespace pelvaro::plot
