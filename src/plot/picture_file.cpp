// Picture files through the output-file step.
#include "plot/picture_file.h"

namespace pelvaro::plot {

TPictureFile::TPictureFile(const std::string& target) : file_(target) {}

// Where the target itself is written, the bytes wait in pending_ so the target stays untouched
// until Commit; otherwise they go into the file beside the target now.
TPictureFile::TPictureFile(const std::string& target, std::vector<unsigned char> bytes) : file_(target) {
    if (WritesTarget()) {
        pending_ = std::move(bytes);
    } else {
        Write(bytes);
    }
}

void TPictureFile::Write(const std::vector<unsigned char>& bytes) {
    file_.File().Write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    written_ = true;
}

void TPictureFile::Commit() {
    // written_ keeps the bytes from being written twice, and the swap frees the pending memory.
    if (!written_) Write(pending_);
    std::vector<unsigned char>().swap(pending_);
    file_.Commit();
}

}  // namespace pelvaro::plot
