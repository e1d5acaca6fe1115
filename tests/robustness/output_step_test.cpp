// The one output-file step through the built converter: the picture on the
// catalogue routes; nothing put in place before every output and picture is
// complete; one file named twice, or an output naming the input, refused;
// pictures replaced by the output's rules; the temporary files and the copy
// of piped input removed on SIGINT and SIGTERM, which end the program as
// the signal does (the converter's and pelvaro-stress's).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "support/robustness_support.h"

namespace pelvaro::robustness {
namespace {

const std::string kConverter = PELVARO_CONVERT_PATH;
const std::string kStress = PELVARO_STRESS_PATH;

std::string Angles(int records) {
    std::string text;
    for (int i = 0; i < records; ++i) text += std::to_string(i % 360) + " " + std::to_string(10 + i % 80) + " 90\n";
    return text;
}

bool IsSvg(const std::string& bytes) { return bytes.find("<svg") != std::string::npos && bytes.size() > 1000; }

class OutputStepTest : public ::testing::Test {
protected:
    TTempFolder dir;
};

// The catalogue routes draw the same picture as the NIED route of the same
// angles (inputs of the same name, which the picture shows).
TEST_F(OutputStepTest, PlotOnEveryCatalogueRoute) {
    ::mkdir((dir / "nied").c_str(), 0700);
    ::mkdir((dir / "cat").c_str(), 0700);
    const std::string nied = WriteFile(dir / "nied/in.txt", "10 40 90\n200 60 -45\n");
    ASSERT_EQ(RunProgram({kConverter, nied, "-o", dir / "nied.kfl", "--plot", dir / "nied.svg"}).status, 0);
    const std::string expected = ReadFile(dir / "nied.svg");
    ASSERT_TRUE(IsSvg(expected));
    struct TCase {
        std::string input;
        std::vector<std::string> options;
    };
    const std::vector<TCase> cases = {
        {"strike,dip,rake\n10,40,90\n200,60,-45\n", {"--header"}},
        {"a 10 40 90\nb 200 60 -45\n", {"--columns", "strike=2,dip=3,rake=4"}},
        {"0 0 5 10 40 90 5\n0 0 5 200 60 -45 5\n", {"--input", "meca-a"}},
    };
    for (const TCase& c : cases) {
        const std::string input = WriteFile(dir / "cat/in.txt", c.input);
        std::vector<std::string> command{kConverter, input, "-o", dir / "cat.kfl", "--plot", dir / "cat.svg"};
        command.insert(command.end(), c.options.begin(), c.options.end());
        const ProgramRun run = RunProgram(command);
        EXPECT_EQ(run.status, 0) << c.options[0] << run.err;
        EXPECT_EQ(ReadFile(dir / "cat.svg"), expected) << c.options[0];
        EXPECT_EQ(ReadFile(dir / "cat.kfl"), ReadFile(dir / "nied.kfl")) << c.options[0];
        ::unlink((dir / "cat.svg").c_str());
    }
    // Through standard output, whose check comes first.
    const std::string input = WriteFile(dir / "cat/in.txt", "strike dip rake\n10 40 90\n200 60 -45\n");
    const ProgramRun run = RunProgram({kConverter, input, "--header", "--plot", dir / "cat.svg"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ReadFile(dir / "cat.svg"), expected);
}

// A picture that cannot be written leaves the output as it was, on every
// route and for every way the output is written.
TEST_F(OutputStepTest, UnwritablePictureLeavesTheOutputAsItWas) {
    const std::string nied = WriteFile(dir / "in.txt", Angles(100));
    const std::string table = WriteFile(dir / "in.csv", "strike,dip,rake\n" + std::string("10,40,90\n"));
    ASSERT_EQ(::symlink("/dev/full", (dir / "full.svg").c_str()), 0);
    ASSERT_EQ(::mkfifo((dir / "fifo.svg").c_str(), 0600), 0);
    for (const std::string& picture : {dir / "full.svg", dir / "fifo.svg"}) {
        for (const std::vector<std::string>& route :
             {std::vector<std::string>{nied}, std::vector<std::string>{table, "--header"}}) {
            WriteFile(dir / "out.kfl", "old\r\n");
            std::vector<std::string> command{kConverter, "-o", dir / "out.kfl", "--plot", picture};
            command.insert(command.end(), route.begin(), route.end());
            const ProgramRun run = RunProgram(command);
            EXPECT_EQ(run.status, 1) << picture << " " << route.size();
            EXPECT_NE(run.err.find("cannot write '" + picture + "'"), std::string::npos) << run.err;
            EXPECT_EQ(ReadFile(dir / "out.kfl"), "old\r\n") << picture << " " << route.size();
        }
    }
    std::vector<std::string> expected{"fifo.svg", "full.svg", "in.csv", "in.txt", "out.kfl"};
    EXPECT_EQ(EntriesOf(dir.Path()), expected);
}

TEST_F(OutputStepTest, OneFileNamedTwiceOrTheInputIsRefused) {
    const std::string input = WriteFile(dir / "in.txt", "10 40 90\n");
    ASSERT_EQ(::symlink("p.svg", (dir / "link.svg").c_str()), 0);
    ASSERT_EQ(::link(input.c_str(), (dir / "other.txt").c_str()), 0);
    const std::string folder = dir.Path();
    struct TCase {
        std::vector<std::string> arguments;
        std::string message;
    };
    const std::vector<TCase> cases = {
        {{input, "-o", folder + "/./p.svg", "--plot", folder + "/p.svg"}, "the picture and the output are the same file"},
        {{input, "-o", folder + "/link.svg", "--plot", folder + "/p.svg"}, "the picture and the output are the same file"},
        {{input, "-o", input}, "the output and the input are the same file"},
        {{input, "-o", folder + "/other.txt"}, "the output and the input are the same file"},
        {{input, "--plot", folder + "/other.txt.svg", "-o", folder + "/out.kfl"}, ""},
    };
    for (const TCase& c : cases) {
        std::vector<std::string> command{kConverter};
        command.insert(command.end(), c.arguments.begin(), c.arguments.end());
        const ProgramRun run = RunProgram(command);
        if (c.message.empty()) {
            EXPECT_EQ(run.status, 0) << run.err;
            continue;
        }
        EXPECT_EQ(run.status, 2) << c.message;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    }
    EXPECT_EQ(ReadFile(input), "10 40 90\n");
    EXPECT_FALSE(Exists(dir / "p.svg"));
}

// A picture keeps its identity as the output does: a link stays a link to
// the replaced file, further names see the new picture, and the permission
// bits stay.
TEST_F(OutputStepTest, PictureReplacedByTheOutputsRules) {
    const std::string input = WriteFile(dir / "in.txt", "10 40 90\n");
    WriteFile(dir / "real.svg", "old");
    ::chmod((dir / "real.svg").c_str(), 0640);
    ASSERT_EQ(::symlink("real.svg", (dir / "link.svg").c_str()), 0);
    ASSERT_EQ(RunProgram({kConverter, input, "-o", dir / "out.kfl", "--plot", dir / "link.svg"}).status, 0);
    struct stat st {};
    ASSERT_EQ(::lstat((dir / "link.svg").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    ASSERT_EQ(::stat((dir / "real.svg").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_TRUE(IsSvg(ReadFile(dir / "real.svg")));

    WriteFile(dir / "one.svg", "old");
    ASSERT_EQ(::link((dir / "one.svg").c_str(), (dir / "two.svg").c_str()), 0);
    ASSERT_EQ(RunProgram({kConverter, input, "-o", dir / "out.kfl", "--plot", dir / "one.svg"}).status, 0);
    EXPECT_TRUE(IsSvg(ReadFile(dir / "two.svg")));
    EXPECT_EQ(ReadFile(dir / "two.svg"), ReadFile(dir / "one.svg"));
}

// A program reading a pipe that is held open, so that it waits in the
// middle of its input; then a signal.
struct TStopped {
    int Signal = 0;   // that ended it, or 0
    std::vector<std::string> Folder, Scratch;
};

TStopped StopWhileReading(const TTempFolder& dir, const std::vector<std::string>& options, int signal,
                          const std::string& waitFor, const std::string& program = kConverter) {
    const std::string scratch = dir / "tmp";
    ::mkdir(scratch.c_str(), 0700);
    ::mkdir((dir / "out").c_str(), 0700);
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return {};
    std::vector<std::string> args{program, "-"};
    args.insert(args.end(), options.begin(), options.end());
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(pipeFds[0], 0);
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::dup2(null, 2);
        ::setenv("TMPDIR", scratch.c_str(), 1);
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(pipeFds[0]);
    WriteAll(pipeFds[1], "strike,dip,rake\n10,40,90\n");
    for (int i = 0; i < 2000; ++i) {
        const std::vector<std::string> names = EntriesOf(waitFor);
        if (!names.empty()) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    TStopped stopped;
    const bool waiting = !EntriesOf(waitFor).empty();
    ::kill(pid, signal);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::close(pipeFds[1]);
    if (waiting && WIFSIGNALED(status)) stopped.Signal = WTERMSIG(status);
    stopped.Folder = EntriesOf(dir / "out");
    stopped.Scratch = EntriesOf(scratch);
    return stopped;
}

TEST_F(OutputStepTest, SignalsRemoveTheTemporaryFilesAndEndAsTheSignalDoes) {
    for (int signal : {SIGINT, SIGTERM}) {
        // A file replaced beside itself: its temporary file is there while
        // the input is read.
        TTempFolder run;
        const TStopped beside = StopWhileReading(run, {"--header", "-o", run / "out/result.csv", "--format", "csv"},
                                                 signal, run / "out");
        EXPECT_EQ(beside.Signal, signal);
        EXPECT_TRUE(beside.Folder.empty()) << beside.Folder.size();
        // Standard output needs a checking pass first: the piped input is
        // copied into TMPDIR while it is read.
        TTempFolder piped;
        const TStopped copied = StopWhileReading(piped, {"--header"}, signal, piped / "tmp");
        EXPECT_EQ(copied.Signal, signal);
        EXPECT_TRUE(copied.Scratch.empty()) << (copied.Scratch.empty() ? "" : copied.Scratch[0]);
        // pelvaro-stress prepares all its files before it reads: each one's
        // temporary file is there while the input is read.
        TTempFolder stress;
        const TStopped inverting = StopWhileReading(
            stress, {"--header", "-o", stress / "out/report.txt", "--mechanisms", stress / "out/fits.csv"}, signal,
            stress / "out", kStress);
        EXPECT_EQ(inverting.Signal, signal);
        EXPECT_TRUE(inverting.Folder.empty()) << inverting.Folder.size();
    }
}

}  // namespace
}  // namespace pelvaro::robustness
