// A picture file written in two steps, so that a program writing other files
// too can have all of them or none: the bytes go into a new file beside the
// target first, and Commit puts that file in the target's place. A target
// that is a device or a pipe is written by Commit directly.
#pragma once

#include <string>
#include <vector>

namespace pelvaro::plot {

class TPictureFile {
public:
    // Writes the bytes beside the target; throws EInOutError when that fails
    // (and leaves nothing behind).
    TPictureFile(std::string target, std::vector<unsigned char> bytes);
    // Removes the written file unless Commit went through.
    ~TPictureFile();
    TPictureFile(const TPictureFile&) = delete;
    TPictureFile& operator=(const TPictureFile&) = delete;

    void Commit();

private:
    std::string target_;
    std::string temporary_;  // empty for a direct write
    std::vector<unsigned char> bytes_;  // kept for a direct write
    bool committed_ = false;
};

}  // namespace pelvaro::plot
