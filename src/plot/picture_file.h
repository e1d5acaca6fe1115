// A picture file written through the output-file step: the same rules as
// every output (links followed, further names and the owner, group and
// permission bits kept), in two steps, so that a program writing other files
// too can have all of them or none: Write puts the bytes into a new file
// beside the target (or, where the target is written in place or directly,
// into the target itself), and Commit puts that file in the target's place.
#pragma once

#include <string>
#include <vector>

#include "platform/output_file.h"

namespace pelvaro::plot {

class TPictureFile {
public:
    // Decides how the target is written; throws EInOutError when it cannot
    // be (and leaves nothing behind).
    explicit TPictureFile(const std::string& target);
    // The same, then Write(bytes) where the target is replaced beside
    // itself; otherwise the bytes are written by Commit.
    TPictureFile(const std::string& target, std::vector<unsigned char> bytes);
    TPictureFile(const TPictureFile&) = delete;
    TPictureFile& operator=(const TPictureFile&) = delete;

    // Whether Write changes the target itself (in place or directly).
    bool WritesTarget() const { return file_.Mode() != TWriteMode::Temporary; }
    void Write(const std::vector<unsigned char>& bytes);
    // Puts the written file in place. Removed unless this went through.
    void Commit();

private:
    TOutputFile file_;
    std::vector<unsigned char> pending_;  // for Commit
    bool written_ = false;
};

}  // namespace pelvaro::plot
