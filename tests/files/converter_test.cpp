// pelvaro-convert end to end: the built program is run on small input files
// and its output bytes, messages and exit status are compared, along with
// what it leaves in the output folder.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "file_test_support.h"

extern char** environ;

namespace pelvaro {
namespace {

using testing::TempDir;

struct RunResult {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs the converter with the arguments, the bytes on standard input and the
// locale settings given (every LC_*, LANG and LOCPATH of ours is dropped).
RunResult RunConverter(const std::vector<std::string>& arguments, const std::string& input = "",
                       const std::vector<std::string>& locale = {"LC_ALL=C"}, bool unprivileged = false) {
    TempDir io;
    io.OpenToAll();
    const std::string inPath = testing::WriteFile(io / "stdin", input);
    const std::string outPath = io / "stdout";
    const std::string errPath = io / "stderr";

    std::vector<std::string> environment;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        if (entry.rfind("LC_", 0) == 0 || entry.rfind("LANG", 0) == 0 || entry.rfind("LOCPATH=", 0) == 0) continue;
        environment.push_back(entry);
    }
    environment.insert(environment.end(), locale.begin(), locale.end());
    std::vector<char*> envp;
    for (auto& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> argvText{PELVARO_CONVERT_PATH};
    argvText.insert(argvText.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& a : argvText) argv.push_back(a.data());
    argv.push_back(nullptr);

    const pid_t pid = ::fork();
    if (pid == 0) {
        const int in = ::open(inPath.c_str(), O_RDONLY);
        const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        if (in < 0 || out < 0 || err < 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0) ::_exit(120);
        if (unprivileged && !testing::BecomeUnprivileged()) ::_exit(121);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(122);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    RunResult r;
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    r.out = testing::ReadFile(outPath);
    r.err = testing::ReadFile(errPath);
    return r;
}

std::string Replace(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) {
        text.replace(at, from.size(), to);
    }
    return text;
}

const std::string kTableHeader = "\tStrike\tDip\tRake\tFaz\tFpl\tSaz\tSpl\tSense\n";

struct ConvertCase {
    const char* name;
    std::string input;
    std::vector<std::string> options;
    int status;
    std::string out;
    std::string err;  // {in} stands for the input path
};

const ConvertCase kConvertCases[] = {
    {"ReverseAndNormal", "0 45 90\n0 45 -90\n", {}, 0,
     "  90.0 45.0   90.0 45.0  R\r\n  90.0 45.0   90.0 45.0  N\r\n", ""},
    {"StrikeSlipWithComment", "30 60 180 dextral\r\n", {}, 0, " 120.0 60.0  210.0  0.0  D\r\n", ""},
    {"EmptyFile", "", {}, 0, "", ""},
    {"BlankLinesAfterTheData", "0 45 90\n\n\n  \r\n", {}, 0, "  90.0 45.0   90.0 45.0  R\r\n", ""},
    {"Table", "0 45 90\n30 60 180\n", {"--table"}, 0,
     kTableHeader + "1\t0.0\t45.0\t90.0\t90.0\t45.0\t90.0\t45.0\tR\n" +
         "2\t30.0\t60.0\t180.0\t120.0\t60.0\t210.0\t0.0\tD\n",
     ""},
    {"TableOfNothing", "\n", {"--table"}, 0, kTableHeader, ""},
    {"InvalidNumber", "0 45 90\n\n10 abc 30\n", {}, 1, "", "pelvaro-convert: {in}:3: invalid number 'abc'\n"},
    {"InvalidNumberInTable", "Strike Dip Rake\n0 45 90\n", {"--table"}, 1, "",
     "pelvaro-convert: {in}:1: invalid number 'Strike'\n"},
    {"TooLargeForSingle", "0 45 90\n1e39 0 0\n", {}, 1, "", "pelvaro-convert: {in}:2: invalid number '1e39'\n"},
    {"ZeroDivideWarns", "0 1e21 1e21\n", {}, 0, "  90.0 1.00000002004087734E21   90.0 -90.0  D\r\n",
     "pelvaro-convert: warning: Zero divide\n"},
};

class ConvertTest : public ::testing::TestWithParam<ConvertCase> {};

TEST_P(ConvertTest, OutputBytesMessagesAndStatus) {
    const ConvertCase& c = GetParam();
    TempDir dir;
    const std::string input = testing::WriteFile(dir / "faults.txt", c.input);
    std::vector<std::string> arguments{input};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    const RunResult r = RunConverter(arguments);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, Replace(c.err, "{in}", input));
}

INSTANTIATE_TEST_SUITE_P(Inputs, ConvertTest, ::testing::ValuesIn(kConvertCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Converter, StandardInput) {
    const RunResult r = RunConverter({"-"}, "0 45 90\n1 2 x\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "pelvaro-convert: standard input:2: invalid number 'x'\n");
    const RunResult ok = RunConverter({"-", "--table"}, "0 45 -90\n");
    EXPECT_EQ(ok.status, 0);
    EXPECT_EQ(ok.out, kTableHeader + "1\t0.0\t45.0\t-90.0\t90.0\t45.0\t90.0\t45.0\tN\n");
}

TEST(Converter, InputThatCannotBeRead) {
    TempDir dir;
    const RunResult missing = RunConverter({dir / "missing.txt"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, "pelvaro-convert: cannot read '" + (dir / "missing.txt") + "': no such file (error 2)\n");
    const RunResult folder = RunConverter({dir.Path()});
    EXPECT_EQ(folder.status, 1);
    EXPECT_EQ(folder.err, "pelvaro-convert: cannot read '" + dir.Path() + "': access denied (error 5)\n");
    const std::string held = testing::WriteFile(dir / "held.txt", "1 2 3\n");
    testing::ForeignLock writer(held, F_WRLCK);
    const RunResult locked = RunConverter({held});
    EXPECT_EQ(locked.status, 1);
    EXPECT_EQ(locked.err,
              "pelvaro-convert: cannot read '" + held + "': the file is in use by another program (error 32)\n");
}

class ConverterOutputTest : public ::testing::Test {
protected:
    void SetUp() override { input = testing::WriteFile(dir / "faults.txt", "0 45 90\n0 45 -90\n"); }
    const std::string expected = "  90.0 45.0   90.0 45.0  R\r\n  90.0 45.0   90.0 45.0  N\r\n";
    TempDir dir;
    std::string input;
};

TEST_F(ConverterOutputTest, WritesTheOutputFileAndNothingElse) {
    const std::string out = dir / "faults.kfl";
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{input, "-o", out}, {"--output=" + out, input}, {input, "-o" + out}}) {
        std::filesystem::remove(out);
        const RunResult r = RunConverter(arguments);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(testing::ReadFile(out), expected);
        EXPECT_EQ(testing::EntriesIn(dir.Path()), 2u) << "no temporary file is left";
    }
    EXPECT_EQ(RunConverter({input, "-o", "-"}).out, expected);
}

TEST_F(ConverterOutputTest, ReplacesAnExistingFileKeepingItsPermissions) {
    const std::string out = testing::WriteFile(dir / "faults.kfl", std::string(500, 'x'));
    ::chmod(out.c_str(), 0640);
    EXPECT_EQ(RunConverter({input, "-o", out}).status, 0);
    EXPECT_EQ(testing::ReadFile(out), expected);
    struct stat st {};
    ASSERT_EQ(::stat(out.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST_F(ConverterOutputTest, ReplacesTheFileBehindALink) {
    const std::string real = testing::WriteFile(dir / "real.kfl", "old");
    const std::string link = dir / "link.kfl";
    ASSERT_EQ(::symlink(real.c_str(), link.c_str()), 0);
    EXPECT_EQ(RunConverter({input, "-o", link}).status, 0);
    EXPECT_EQ(testing::ReadFile(real), expected);
    struct stat st {};
    ASSERT_EQ(::lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
}

TEST_F(ConverterOutputTest, FailedConversionCreatesOrChangesNoOutputFile) {
    const std::string bad = testing::WriteFile(dir / "bad.txt", "1 2 3\n4 5 six\n");
    const std::string out = dir / "new.kfl";
    const RunResult r = RunConverter({bad, "-o", out});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "pelvaro-convert: " + bad + ":2: invalid number 'six'\n");
    EXPECT_FALSE(testing::Exists(out));
    const std::string existing = testing::WriteFile(dir / "old.kfl", "previous result\r\n");
    EXPECT_EQ(RunConverter({bad, "-o", existing, "--table"}).status, 1);
    EXPECT_EQ(testing::ReadFile(existing), "previous result\r\n");
    EXPECT_EQ(RunConverter({input, "-o", out, "--no-such-option"}).status, 2);
    EXPECT_FALSE(testing::Exists(out));
    EXPECT_EQ(testing::EntriesIn(dir.Path()), 3u);
}

struct OutputFailureCase {
    const char* name;
    std::string target;  // {dir} stands for the test folder
    std::string reason;
};

const OutputFailureCase kOutputFailures[] = {
    {"MissingFolder", "{dir}/no-such-folder/out.kfl", "no such folder, or the path is invalid (error 3)"},
    {"Folder", "{dir}", "access denied (error 5)"},
    {"ReadOnlyFile", "{dir}/readonly.kfl", "access denied (error 5)"},
    {"HeldByAReader", "{dir}/held.kfl", "the file is in use by another program (error 32)"},
    {"DiskFull", "/dev/full", "not enough space on the disk (error 112)"},
};

class ConverterOutputFailureTest : public ConverterOutputTest,
                                   public ::testing::WithParamInterface<OutputFailureCase> {};

TEST_P(ConverterOutputFailureTest, ReportsThePathAndReasonAndLeavesTheFolderAsItWas) {
    const std::string readOnly = testing::WriteFile(dir / "readonly.kfl", "read-only\r\n");
    ::chmod(readOnly.c_str(), 0444);
    const std::string held = testing::WriteFile(dir / "held.kfl", "held\r\n");
    testing::ForeignLock reader(held, F_RDLCK);
    const std::size_t entries = testing::EntriesIn(dir.Path());

    const std::string target = Replace(GetParam().target, "{dir}", dir.Path());
    for (const char* mode : {"", "--table"}) {
        std::vector<std::string> arguments{input, "-o", target};
        if (*mode != '\0') arguments.push_back(mode);
        const RunResult r = RunConverter(arguments);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "pelvaro-convert: cannot write '" + target + "': " + GetParam().reason + "\n");
    }
    EXPECT_EQ(testing::EntriesIn(dir.Path()), entries);
    EXPECT_EQ(testing::ReadFile(readOnly), "read-only\r\n");
    EXPECT_EQ(testing::ReadFile(held), "held\r\n");
}

INSTANTIATE_TEST_SUITE_P(Targets, ConverterOutputFailureTest, ::testing::ValuesIn(kOutputFailures),
                         [](const auto& info) { return std::string(info.param.name); });

// As root (CI) the converter runs as nobody; a file of another user can only
// be made as root.
TEST_F(ConverterOutputTest, AccessDeniedForAnUnprivilegedUser) {
    dir.OpenToAll();
    ::chmod(input.c_str(), 0644);
    std::filesystem::create_directory(dir / "closed");
    ::chmod((dir / "closed").c_str(), 0555);
    std::vector<std::string> targets{dir / "closed/out.kfl"};
    const std::string others = testing::WriteFile(dir / "others.kfl", "not yours\r\n");
    ::chmod(others.c_str(), 0644);
    if (::geteuid() == 0) targets.push_back(others);
    for (const std::string& target : targets) {
        const RunResult r = RunConverter({input, "-o", target}, "", {"LC_ALL=C"}, true);
        ASSERT_NE(r.status, 121) << "could not drop privileges";
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "pelvaro-convert: cannot write '" + target + "': access denied (error 5)\n");
    }
    EXPECT_EQ(testing::EntriesIn((dir / "closed")), 0u);
    EXPECT_EQ(testing::ReadFile(others), "not yours\r\n");
}

// A locale whose decimal separator is the comma, made for the test.
TEST(Converter, DecimalCommaFromTheLocale) {
    TempDir dir;
    const std::string definition = testing::WriteFile(
        dir / "comma.def", "LC_NUMERIC\ndecimal_point \",\"\nthousands_sep \".\"\ngrouping 3;3\nEND LC_NUMERIC\n");
    const std::string command = "localedef -c -f UTF-8 -i '" + definition + "' '" + (dir / "xx_XX.UTF-8") +
                                "' >/dev/null 2>&1";
    std::system(command.c_str());
    if (!testing::Exists(dir / "xx_XX.UTF-8/LC_NUMERIC")) GTEST_SKIP() << "localedef could not make a locale";
    const std::vector<std::string> comma{"LOCPATH=" + dir.Path(), "LC_ALL=xx_XX.UTF-8"};
    const RunResult kfl = RunConverter({"-"}, "10.5 45 90\n", comma);
    EXPECT_EQ(kfl.status, 0);
    EXPECT_EQ(kfl.out, " 100,5 45,0  100,5 45,0  R\r\n");
    const RunResult table = RunConverter({"-", "--table"}, "10.5 45 90\n", comma);
    EXPECT_EQ(table.out, kTableHeader + "1\t10,5\t45,0\t90,0\t100,5\t45,0\t100,5\t45,0\tR\n");
    // The input keeps the point: a decimal comma is no number.
    EXPECT_EQ(RunConverter({"-"}, "0 45,5 90\n", comma).status, 1);
}

TEST(Converter, CommandLine) {
    const RunResult help = RunConverter({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("Usage: pelvaro-convert INPUT [-o OUTPUT] [--plane PLANE] [--format FORMAT]\n", 0), 0u);
    EXPECT_EQ(RunConverter({"-h"}).out, help.out);
    const RunResult version = RunConverter({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, std::string("pelvaro-convert ") + PELVARO_VERSION + "\n");

    struct UsageCase {
        std::vector<std::string> arguments;
        std::string message;
    };
    const UsageCase usage[] = {
        {{}, "no input file given"},
        {{"a.txt", "b.txt"}, "more than one input file given ('a.txt' and 'b.txt')"},
        {{"a.txt", "--frobnicate"}, "unknown option '--frobnicate'"},
        {{"a.txt", "-o"}, "option '-o' needs a file name"},
    };
    for (const UsageCase& u : usage) {
        const RunResult r = RunConverter(u.arguments);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "pelvaro-convert: " + u.message + "\nTry 'pelvaro-convert --help' for more information.\n");
    }
}

TEST(Converter, OperandAfterDoubleDash) {
    TempDir dir;
    const std::string input = testing::WriteFile(dir / "-faults.txt", "0 45 90\n");
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(dir.Path());
    const RunResult r = RunConverter({"--", "-faults.txt"});
    std::filesystem::current_path(previous);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "  90.0 45.0   90.0 45.0  R\r\n");
}

}  // namespace
}  // namespace pelvaro
