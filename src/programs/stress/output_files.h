// The files pelvaro-stress writes, all or none: each regular file's text goes
// to a new file beside it, and only once every text is written are they
// renamed over their files (the converter's way of replacing a file, for
// several files at once). Standard output, a device or a pipe is written at
// the commit, before the renames.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace pelvaro::stress_program {

class TOutputFiles {
public:
    TOutputFiles();
    ~TOutputFiles();  // removes every new file not put in place
    TOutputFiles(const TOutputFiles&) = delete;
    TOutputFiles& operator=(const TOutputFiles&) = delete;

    // Writes text for path (empty: standard output, descriptor out) into
    // its new file. Fails with EInOutError; failingPath names the file.
    void Stage(const std::string& path, std::string text, int out);
    // Puts every staged text in place.
    void Commit();
    const std::string& FailingPath() const { return failing_; }

private:
    struct TStaged;
    std::vector<std::unique_ptr<TStaged>> staged_;
    std::string failing_;
};

}  // namespace pelvaro::stress_program
