// Faults from outside, made for real: the input changes between the two
// passes, another process holds the file, the disk is full, the target is no
// file, the user may not read or write. Each case checks the error number, its
// text and what is left on disk, through the core's passes and through the
// converter run as a program.
#include <gtest/gtest.h>

#include <sched.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "support/error_capture.h"
#include "faultdata/fault_data.h"
#include "files/input_reader.h"
#include "files/output_writer.h"
#include "platform/errors.h"
#include "platform/extended.h"
#include "platform/file_access.h"
#include "support/robustness_support.h"
#include "support/program_copy.h"

namespace pelvaro {
namespace {

using namespace robustness;

const std::string kConverter = PELVARO_CONVERT_PATH;
const std::string kThreeRecords = "10 20 30\r\n40 50 60\r\n70 80 90\r\n";

using testing::InOutErrorOf;

// n records whose lines are 28 bytes each, all different.
TDataSet NumberedSet(int n) {
    TDataSet set;
    ResizeData(set, n);
    set.DataCount = n;
    for (int i = 1; i <= n; ++i) {
        TDat& d = set.Data[static_cast<std::size_t>(i)];
        d.Faz = static_cast<float>(i % 360);
        d.Fpl = static_cast<float>(i % 90);
        d.Saz = static_cast<float>((i * 7) % 360) + 0.5f;
        d.Spl = 12;
        d.Sense = "SRDN"[i % 4];
    }
    return set;
}

std::string TextOf(const TDataSet& set) {
    TTempFolder dir;
    WriteRecords(dir / "full.kfl", set);
    return ReadFile(dir / "full.kfl");
}

// A socket bound to path, gone with the object.
class BoundSocket {
public:
    explicit BoundSocket(const std::string& path) : fd_(::socket(AF_UNIX, SOCK_STREAM, 0)) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            throw std::runtime_error("cannot bind a socket to " + path);
        }
    }
    ~BoundSocket() { ::close(fd_); }
    BoundSocket(const BoundSocket&) = delete;
    BoundSocket& operator=(const BoundSocket&) = delete;

private:
    int fd_;
};

class FaultTest : public ::testing::Test {
protected:
    void SetUp() override { InitFloatingPoint(); }
    TTempFolder dir;
};

// ---- the input changes between the counting pass and the value pass ----

struct GoneCase {
    const char* name;
    void (*change)(const std::string& folder, const std::string& path);
    int code;
    const char* text;
};

const GoneCase kGoneCases[] = {
    {"FileRemoved", [](const std::string&, const std::string& path) { std::filesystem::remove(path); }, 2,
     "ファイルが見つかりません"},
    {"FolderRemoved", [](const std::string& folder, const std::string&) { std::filesystem::remove_all(folder); }, 3,
     "ファイル名の指定が間違っています"},
    {"ReplacedByAFolder",
     [](const std::string&, const std::string& path) {
         std::filesystem::remove(path);
         std::filesystem::create_directory(path);
     },
     5, "ファイルへのアクセスが拒否されました"},
    {"ReplacedByAFifo",
     [](const std::string&, const std::string& path) {
         std::filesystem::remove(path);
         ::mkfifo(path.c_str(), 0644);
     },
     0, ""},  // opened without waiting, it holds no data: zeros, no failure
};

class InputGoneTest : public FaultTest, public ::testing::WithParamInterface<GoneCase> {};

TEST_P(InputGoneTest, ValuePassFailsAtTheOpenOrFindsNoData) {
    const GoneCase& c = GetParam();
    std::filesystem::create_directory(dir / "data");
    const std::string path = WriteFile(dir / "data/faults.txt", kThreeRecords);
    const std::int32_t count = CountRecords(path);
    ASSERT_EQ(count, 3);
    c.change(dir / "data", path);
    TDataSet set;
    ResizeData(set, count);
    if (c.code == 0) {
        ReadRecords(path, count, set.Data);
    } else {
        const EInOutError e = InOutErrorOf([&] { ReadRecords(path, count, set.Data); });
        EXPECT_EQ(e.ErrorCode(), c.code);
        EXPECT_STREQ(e.what(), c.text);
        EXPECT_EQ(e.Path(), path);
    }
    for (const TDat& d : set.Data) EXPECT_TRUE(d.Strike == 0 && d.Dip == 0 && d.Rake == 0);
}

INSTANTIATE_TEST_SUITE_P(Changes, InputGoneTest, ::testing::ValuesIn(kGoneCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The file keeps its name but is cut short (the same file, truncated in place).
struct ShrinkCase {
    const char* name;
    std::string text;
    std::size_t newSize;
    std::vector<std::array<float, 3>> records;  // what records 1..3 hold afterwards
    int code;                                   // 0: no failure
};

const ShrinkCase kShrinkCases[] = {
    {"ToNothing", kThreeRecords, 0, {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}, 0},
    {"InsideTheSecondLine", kThreeRecords, 16, {{10, 20, 30}, {40, 50, 0}, {0, 0, 0}}, 0},
    {"InsideANumber", "10 20 30\r\n40 50 60.25\r\n", 20, {{10, 20, 30}, {40, 50, 60.2f}, {0, 0, 0}}, 0},
    {"IntoAnInvalidNumber", "10 20 30\r\n40 50 6e+7\r\n", 19, {{10, 20, 30}, {}, {0, 0, 0}}, 106},
};

class InputShrunkTest : public FaultTest, public ::testing::WithParamInterface<ShrinkCase> {};

TEST_P(InputShrunkTest, MissingRecordsReadAsZeros) {
    const ShrinkCase& c = GetParam();
    const std::string path = WriteFile(dir / "faults.txt", c.text);
    const std::int32_t count = CountRecords(path);
    ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(c.newSize)), 0);
    TDataSet set;
    ResizeData(set, 3);
    if (c.code == 0) {
        ReadRecords(path, count, set.Data);
    } else {
        const EInOutError e = InOutErrorOf([&] { ReadRecords(path, count, set.Data); });
        EXPECT_EQ(e.ErrorCode(), c.code);
        EXPECT_STREQ(e.what(), "入力値が数値ではありません");
        EXPECT_EQ(e.Token(), "6e+");
    }
    for (std::size_t i = 1; i <= 3; ++i) {
        if (c.code != 0 && i == 2) continue;  // the failing record's angles mean nothing
        EXPECT_EQ(set.Data[i].Strike, c.records[i - 1][0]) << i;
        EXPECT_EQ(set.Data[i].Dip, c.records[i - 1][1]) << i;
        EXPECT_EQ(set.Data[i].Rake, c.records[i - 1][2]) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Cuts, InputShrunkTest, ::testing::ValuesIn(kShrinkCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- another process holds the file ----

TEST_F(FaultTest, WriterInAnotherProcessStopsReadingAndSaving) {
    const std::string path = WriteFile(dir / "held.txt", kThreeRecords);
    LockHolder writer(path, F_WRLCK);
    TDataSet set;
    ResizeData(set, 3);
    const std::vector<std::function<void()>> operations = {
        [&] { CountRecords(path); },
        [&] { ReadRecords(path, 3, set.Data); },
        [&] { WriteRecords(path, NumberedSet(2)); },
    };
    for (const auto& operation : operations) {
        const EInOutError e = InOutErrorOf(operation);
        EXPECT_EQ(e.ErrorCode(), 32);
        EXPECT_STREQ(e.what(), "I/O エラー (32)");
    }
    EXPECT_EQ(set.Data[1].Strike, 0);
    EXPECT_EQ(ReadFile(path), kThreeRecords);
}

TEST_F(FaultTest, ReaderInAnotherProcessAllowsReadingButNotSaving) {
    const std::string path = WriteFile(dir / "shared.txt", kThreeRecords);
    LockHolder reader(path, F_RDLCK);
    ASSERT_EQ(CountRecords(path), 3);
    TDataSet set;
    ResizeData(set, 3);
    ReadRecords(path, 3, set.Data);
    EXPECT_EQ(set.Data[3].Rake, 90);
    const EInOutError e = InOutErrorOf([&] { WriteRecords(path, NumberedSet(2)); });
    EXPECT_EQ(e.ErrorCode(), 32);
    EXPECT_STREQ(e.what(), "I/O エラー (32)");
    EXPECT_EQ(ReadFile(path), kThreeRecords);
}

// The other way round: while a pass or a save of ours has the file open,
// another program (the converter) is kept out.
TEST_F(FaultTest, FileOpenHereKeepsAnotherProgramOut) {
    const std::string input = WriteFile(dir / "input.txt", kThreeRecords);
    const std::string target = WriteFile(dir / "target.kfl", "old content\r\n");
    {
        TFileHandle reading = TFileHandle::OpenForReading(target);
        const ProgramRun run = RunProgram({kConverter, input, "-o", target});
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, "pelvaro-convert: cannot write '" + target +
                               "': the file is in use by another program (error 32)\n");
    }
    EXPECT_EQ(ReadFile(target), "old content\r\n");
    {
        TFileHandle writing = TFileHandle::CreateForWriting(input);
        const ProgramRun run = RunProgram({kConverter, input, "-o", target});
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, "pelvaro-convert: cannot read '" + input +
                               "': the file is in use by another program (error 32)\n");
    }
    EXPECT_EQ(ReadFile(target), "old content\r\n");
    EXPECT_EQ(EntriesOf(dir.Path()), (std::vector<std::string>{"input.txt", "target.kfl"}));
}

// ---- the disk is full ----

TEST_F(FaultTest, DeviceThatIsAlwaysFull) {
    const EInOutError e = InOutErrorOf([] { WriteRecords("/dev/full", NumberedSet(3)); });
    EXPECT_EQ(e.ErrorCode(), 112);
    EXPECT_STREQ(e.what(), "I/O エラー (112)");
    // Nothing is handed over for an empty data set, so nothing fails.
    EXPECT_NO_THROW(WriteRecords("/dev/full", NumberedSet(0)));

    const std::string input = WriteFile(dir / "input.txt", kThreeRecords);
    const ProgramRun run = RunProgram({kConverter, input, "-o", "/dev/full"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "pelvaro-convert: cannot write '/dev/full': not enough space on the disk (error 112)\n");
}

// Runs body in a child process with a file system of 16 KiB mounted at
// folder, in a mount namespace of its own (nothing stays mounted). Gives the
// child's text, or nothing when such a mount is not permitted here.
std::optional<std::string> WithSmallFileSystem(const std::string& folder, const std::function<std::string()>& body) {
    std::filesystem::create_directory(folder);
    return InChild([&]() -> std::string {
        if (::unshare(CLONE_NEWNS) != 0 || ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=16k") != 0) {
            return "no mount";
        }
        return body();
    });
}

TEST_F(FaultTest, FullFileSystemKeepsTheBlocksThatReachedIt) {
    const TDataSet set = NumberedSet(1000);  // 28000 bytes, more than fit
    const std::string full = TextOf(set);
    const std::string small = dir / "small";
    const auto result = WithSmallFileSystem(small, [&] {
        std::string report;
        try {
            WriteRecords(small + "/out.kfl", set);
            report = "none";
        } catch (const EInOutError& e) {
            report = std::to_string(e.ErrorCode()) + " " + e.what();
        }
        return report + "\n" + ReadFile(small + "/out.kfl");
    });
    ASSERT_TRUE(result.has_value()) << "the child process failed";
    if (*result == "no mount") GTEST_SKIP() << "mounting a small tmpfs is not permitted here (needs root)";
    const std::size_t split = result->find('\n');
    EXPECT_EQ(result->substr(0, split), "112 I/O エラー (112)");
    const std::string kept = result->substr(split + 1);
    // Whole 128-byte blocks up to the size of the file system, ending inside
    // a line; the partial file stays.
    EXPECT_EQ(kept.size(), 16384u);
    EXPECT_EQ(kept, full.substr(0, kept.size()));
}

TEST_F(FaultTest, ConverterOnAFullFileSystemLeavesTheTargetAsItWas) {
    std::string input;
    for (int i = 0; i < 1000; ++i) input += std::to_string(i % 360) + " 45 90\n";
    const std::string inputPath = WriteFile(dir / "input.txt", input);
    const std::string small = dir / "small";
    const auto result = WithSmallFileSystem(small, [&] {
        WriteFile(small + "/out.kfl", "old content\r\n");
        const ProgramRun run = RunProgram({kConverter, inputPath, "-o", small + "/out.kfl"});
        std::string entries;
        for (const std::string& name : EntriesOf(small)) entries += name + ";";
        return std::to_string(run.status) + "\n" + run.err + entries + "\n" + ReadFile(small + "/out.kfl");
    });
    ASSERT_TRUE(result.has_value()) << "the child process failed";
    if (*result == "no mount") GTEST_SKIP() << "mounting a small tmpfs is not permitted here (needs root)";
    EXPECT_EQ(*result, "1\npelvaro-convert: cannot write '" + small +
                           "/out.kfl': not enough space on the disk (error 112)\nout.kfl;\nold content\r\n");
}

// A catalogue on standard input written to standard output is copied aside
// for its checking pass: a missing or full temporary folder is named as such.
TEST_F(FaultTest, CatalogueCopyInAMissingOrFullTemporaryFolder) {
    std::string input = "Strike,Dip,Rake\n";
    for (int i = 0; i < 2000; ++i) input += std::to_string(i % 360) + ",45,90\n";  // more than 16 KiB
    const std::string missing = dir / "missing";
    const ProgramRun absent = RunProgram({"/usr/bin/env", "TMPDIR=" + missing, kConverter, "-", "--header"}, input);
    EXPECT_EQ(std::to_string(absent.status) + " " + absent.out + absent.err, "1 pelvaro-convert: cannot copy standard input into the temporary folder '" + missing +
                           "' (TMPDIR): no such folder, or the path is invalid (error 3)\n");
    const std::string small = dir / "small";
    const auto result = WithSmallFileSystem(small, [&] {
        const ProgramRun run = RunProgram({"/usr/bin/env", "TMPDIR=" + small, kConverter, "-", "--header"}, input);
        return std::to_string(run.status) + " " + run.out + run.err + std::to_string(EntriesOf(small).size());
    });
    ASSERT_TRUE(result.has_value()) << "the child process failed";
    if (*result == "no mount") GTEST_SKIP() << "mounting a small tmpfs is not permitted here (needs root)";
    EXPECT_EQ(*result, "1 pelvaro-convert: cannot copy standard input into the temporary folder '" + small +
                           "' (TMPDIR): not enough space on the disk (error 112)\n0");
}

// ---- targets that are no file ----

TEST_F(FaultTest, SocketIsNoUsableInputOrTarget) {
    const std::string path = dir / "socket";
    BoundSocket socket(path);
    TDataSet set;
    ResizeData(set, 1);
    const std::vector<std::function<void()>> operations = {
        [&] { CountRecords(path); },
        [&] { ReadRecords(path, 1, set.Data); },
        [&] { WriteRecords(path, NumberedSet(1)); },
    };
    for (const auto& operation : operations) {
        const EInOutError e = InOutErrorOf(operation);
        EXPECT_EQ(e.ErrorCode(), 105);
        EXPECT_STREQ(e.what(), "I/O エラー (105)");
    }
    const ProgramRun run = RunProgram({kConverter, path});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "pelvaro-convert: cannot read '" + path +
                           "': not a file, a character device or a pipe (error 105)\n");
}

// A FIFO with a program at its other end is read and written like a file.
TEST_F(FaultTest, FifoWithAProgramAtTheOtherEnd) {
    const std::string path = dir / "fifo";
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    // A reader of ours keeps the FIFO open, so the other side's open does not
    // wait and what is written stays in the FIFO until it is read.
    const int reader = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    const TDataSet set = NumberedSet(10);
    WriteRecords(path, set);
    EXPECT_EQ(ReadAll(reader), TextOf(set));

    // Another program writes three records and ends; the counting pass reads
    // them and then the end of the data.
    const auto sent = InChild([&] {
        const int fd = ::open(path.c_str(), O_WRONLY);
        return std::string(fd >= 0 && WriteAll(fd, kThreeRecords) ? "sent" : "failed");
    });
    ASSERT_EQ(sent, "sent");
    EXPECT_EQ(CountRecords(path), 3);
    ::close(reader);
}

// A FIFO that nobody holds open at the other end must not make the command
// wait for ever: the save fails at once, the reading finds no data.
TEST_F(FaultTest, FifoWithNobodyAtTheOtherEndDoesNotBlock) {
    const std::string path = dir / "fifo";
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    // In a child that the alarm ends, so that a blocking open fails the test
    // instead of hanging it.
    const auto result = InChild([&] {
        ::alarm(60);
        std::string report;
        try {
            WriteRecords(path, NumberedSet(3));
            report = "saved";
        } catch (const EInOutError& e) {
            report = std::to_string(e.ErrorCode()) + " " + e.what();
        }
        report += "; ";
        try {
            report += std::to_string(CountRecords(path));
        } catch (const EInOutError& e) {
            report += std::to_string(e.ErrorCode());
        }
        return report;
    });
    ASSERT_TRUE(result.has_value()) << "blocked on the FIFO";
    EXPECT_EQ(*result, "105 I/O エラー (105); 0");
}

// ---- permission denied for an unprivileged user ----

// As root the converter runs as the user nobody, otherwise as the user
// running the tests; either way a copy of it in a folder open to all, since
// the build tree may lie where that user cannot enter.
class UnprivilegedTest : public FaultTest {
protected:
    void SetUp() override {
        FaultTest::SetUp();
        if (const std::string reason = testing::NoUnprivilegedUser(); !reason.empty()) GTEST_SKIP() << reason;
        if (::geteuid() == 0 &&
            RunProgram({"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "true"}).status != 0) {
            GTEST_SKIP() << "setpriv cannot switch to the user nobody here";
        }
        converter_ = testing::CopyRunnableByAll(kConverter);
        ::chmod(dir.Path().c_str(), 0755);
    }
    std::vector<std::string> Unprivileged(std::vector<std::string> arguments) const {
        arguments.insert(arguments.begin(), converter_);
        if (::geteuid() == 0) {
            arguments.insert(arguments.begin(), {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
        }
        return arguments;
    }

private:
    std::string converter_;
};

TEST_F(UnprivilegedTest, InputThatMayNotBeRead) {
    const std::string path = WriteFile(dir / "secret.txt", kThreeRecords);
    ::chmod(path.c_str(), ::geteuid() == 0 ? 0600 : 0200);
    const ProgramRun run = RunProgram(Unprivileged({path}));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "pelvaro-convert: cannot read '" + path + "': access denied (error 5)\n");
    EXPECT_EQ(run.out, "");
}

TEST_F(UnprivilegedTest, TargetThatMayNotBeWritten) {
    const std::string input = WriteFile(dir / "input.txt", kThreeRecords);
    ::chmod(input.c_str(), 0644);
    std::filesystem::create_directory(dir / "closed");
    ::chmod((dir / "closed").c_str(), 0555);
    std::vector<std::string> targets{dir / "closed/new.kfl"};
    const std::string others = WriteFile(dir / "others.kfl", "not yours\r\n");
    ::chmod(others.c_str(), 0644);
    if (::geteuid() == 0) targets.push_back(others);  // a file of another user
    for (const std::string& target : targets) {
        const ProgramRun run = RunProgram(Unprivileged({input, "-o", target}));
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, "pelvaro-convert: cannot write '" + target + "': access denied (error 5)\n");
    }
    EXPECT_EQ(ReadFile(others), "not yours\r\n");
    EXPECT_EQ(EntriesOf(dir.Path()), (std::vector<std::string>{"closed", "input.txt", "others.kfl"}));
    EXPECT_TRUE(EntriesOf(dir / "closed").empty());
}

}  // namespace
}  // namespace pelvaro
