// Output file writer: the exact bytes of the lines, the 128-byte blocks and
// the line-at-once rule of devices, and every failure with what it leaves.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "support/error_capture.h"
#include "support/file_test_support.h"
#include "files/output_writer.h"
#include "platform/decimal_separator.h"
#include "platform/errors.h"
#include "platform/file_access.h"

namespace pelvaro {
namespace {

using testing::TTempFolder;

// Builds one record from its four angles and its sense byte; the angles go into Faz, Fpl, Saz and
// Spl in that order.
TDat Record(float faz, float fpl, float saz, float spl, char sense) {
    TDat d;
    d.Faz = faz;
    d.Fpl = fpl;
    d.Saz = saz;
    d.Spl = spl;
    d.Sense = sense;
    return d;
}

// Stores the given records at indices 1 to size, after one filler at index 0, and sets DataCount
// to their number. For example, three records give a Data of size 4 and a DataCount of 3.
TDataSet SetOf(const TDatArray& records) {
    TDataSet set;
    set.Data.assign(1, Record(-1, -1, -1, -1, 'X'));  // record 0 is never written
    set.Data.insert(set.Data.end(), records.begin(), records.end());
    set.DataCount = static_cast<std::int32_t>(records.size());
    return set;
}

// n records whose lines are all 28 bytes, each different.
TDataSet NumberedSet(int n) {
    TDatArray records;
    // Faz takes the index, so every line differs, and Sense cycles through S, R, D, N. Each line
    // is 6 + 1 + 4 + 1 + 6 + 1 + 4 bytes of fields and blanks, then two blanks, the sense and CR
    // LF: 28 bytes while i has at most four digits.
    for (int i = 0; i < n; ++i) records.push_back(Record(static_cast<float>(i), 45, 100.5f, 12, "SRDN"[i % 4]));
    return SetOf(records);
}

using testing::InOutErrorOf;

class WriterTest : public ::testing::Test {
protected:
    // Restores the point after every test, so that the comma set by DecimalSeparatorOfTheUser does
    // not reach later tests.
    void TearDown() override { SetDecimalSeparator('.'); }
    // Each call saves to the same out.kfl in the temporary folder and returns what the file then
    // holds.
    std::string Written(const TDataSet& set) {
        const std::string path = dir / "out.kfl";
        WriteRecords(path, set);
        return testing::ReadFile(path);
    }
    TTempFolder dir;
};

struct LineCase {
    const char* name;
    TDat record;
    std::string bytes;
};

// The expected bytes put the four values, rounded to one decimal, in fields of width 6, 4, 6 and 4
// with one blank between them. A value too wide for its field widens the line instead of being
// cut, as WideDipMovesTheRest and LongNumbersAreNotCut expect. A sense of 0 writes no byte, so
// that line is 27 bytes long.
const LineCase kLineCases[] = {
    {"Template", Record(45, 30, 123.4f, 12.3f, 'R'), "  45.0 30.0  123.4 12.3  R\r\n"},
    {"RoundsUpTo360", Record(359.96f, 5, 0, 0, 'S'), " 360.0  5.0    0.0  0.0  S\r\n"},
    {"WideDipMovesTheRest", Record(90, 100, 270, 80, 'N'), "  90.0 100.0  270.0 80.0  N\r\n"},
    {"HalfAwayFromZero", Record(12.25f, 0.25f, -12.25f, -0.25f, 'D'), "  12.3  0.3  -12.3 -0.3  D\r\n"},
    {"NoNegativeZero", Record(-0.04f, -0.0f, -0.0f, -0.04f, 'S'), "   0.0  0.0    0.0  0.0  S\r\n"},
    {"EmptySense", Record(1, 2, 3, 4, 0), "   1.0  2.0    3.0  4.0  \r\n"},
    {"LongNumbersAreNotCut", Record(123456.7f, 1000, -99999.9f, 12345.6f, 'R'),
     "123456.7 1000.0 -99999.9 12345.6  R\r\n"},
};

class LineTest : public WriterTest, public ::testing::WithParamInterface<LineCase> {};

// Each case is saved as a set of one record, so the file must hold exactly its line.
TEST_P(LineTest, WritesTheLineBytes) { EXPECT_EQ(Written(SetOf({GetParam().record})), GetParam().bytes); }

INSTANTIATE_TEST_SUITE_P(Records, LineTest, ::testing::ValuesIn(kLineCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WriterTest, DecimalSeparatorOfTheUser) {
    // Only the decimal mark changes; every field keeps its width, so the line is still 28 bytes.
    SetDecimalSeparator(',');
    EXPECT_EQ(Written(SetOf({Record(45, 30, 123.4f, 12.3f, 'R')})), "  45,0 30,0  123,4 12,3  R\r\n");
}

TEST_F(WriterTest, RecordsOneToDataCountInOrder) {
    TDataSet set = NumberedSet(5);
    set.DataCount = 3;  // records beyond DataCount stay out
    const std::string text = Written(set);
    // Records 1 to 3 are built from i = 0, 1 and 2, so their senses are S, R and D.
    EXPECT_EQ(text,
              "   0.0 45.0  100.5 12.0  S\r\n"
              "   1.0 45.0  100.5 12.0  R\r\n"
              "   2.0 45.0  100.5 12.0  D\r\n");
    // 40 lines of 28 bytes make 1120 bytes, spread over several 128-byte blocks.
    EXPECT_EQ(Written(NumberedSet(40)).size(), 28u * 40u);
}

TEST_F(WriterTest, EmptyDataSetEmptiesAnExistingFile) {
    const std::string path = testing::WriteFile(dir / "out.kfl", "old content\r\n");
    TDataSet set = NumberedSet(2);
    // A count of zero still opens the target and truncates it, so the old content is gone.
    set.DataCount = 0;
    WriteRecords(path, set);
    EXPECT_TRUE(testing::Exists(path));
    EXPECT_EQ(testing::ReadFile(path), "");
    // A negative count is expected to act like zero and to create the new file empty.
    set.DataCount = -3;
    WriteRecords(dir / "new.kfl", set);
    EXPECT_EQ(testing::ReadFile(dir / "new.kfl"), "");
}

TEST_F(WriterTest, SecondSaveReplacesTheWholeContent) {
    const std::string path = dir / "out.kfl";
    WriteRecords(path, NumberedSet(10));
    // The second save writes 28 bytes over a 280-byte file, and no tail of the first save may
    // remain.
    WriteRecords(path, NumberedSet(1));
    EXPECT_EQ(testing::ReadFile(path), "   0.0 45.0  100.5 12.0  S\r\n");
}

// The sizes of the writes that reach a descriptor: a packet-mode pipe keeps
// each write apart.
std::vector<std::size_t> WriteSizes(const TDataSet& set, TFileKind kind) {
    // In packet mode each write() becomes its own packet, and each read() returns at most one
    // packet, so the read sizes match the write sizes.
    int fds[2];
    if (::pipe2(fds, O_DIRECT) != 0) throw std::runtime_error("pipe2 failed");
    {
        // The handle lives only inside this block, and the write end is closed after it, so the
        // read loop meets end of file once the packets are drained. The kind is passed in
        // explicitly, so one pipe can pose as any target.
        TFileHandle out = TFileHandle::Borrow(fds[1], "pipe", kind);
        WriteRecords(out, set);
    }
    ::close(fds[1]);
    std::vector<std::size_t> sizes;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) sizes.push_back(static_cast<std::size_t>(n));
    ::close(fds[0]);
    return sizes;
}

TEST_F(WriterTest, FileReceivesBlocksOf128Bytes) {
    // 10 × 28 = 280 bytes = 128 + 128 + 24, and 16 × 28 = 448 bytes = 3 × 128 + 64. Both the Pipe
    // and Regular kinds are written in blocks, and an empty set writes nothing at all.
    EXPECT_EQ(WriteSizes(NumberedSet(10), TFileKind::Pipe), (std::vector<std::size_t>{128, 128, 24}));
    EXPECT_EQ(WriteSizes(NumberedSet(16), TFileKind::Regular), (std::vector<std::size_t>{128, 128, 128, 64}));
    EXPECT_TRUE(WriteSizes(NumberedSet(0), TFileKind::Pipe).empty());
}

TEST_F(WriterTest, CharacterDeviceReceivesEveryLineAtOnce) {
    // A character device gets one write for each 28-byte line instead of 128-byte blocks.
    EXPECT_EQ(WriteSizes(NumberedSet(3), TFileKind::CharacterDevice), (std::vector<std::size_t>{28, 28, 28}));
}

TEST_F(WriterTest, CharacterDeviceTargetIsWritten) {
    EXPECT_NO_THROW(WriteRecords("/dev/null", NumberedSet(3)));
}

// ---- failures ----

TEST_F(WriterTest, DiskFullOnADevice) {
    // Every write to /dev/full fails with ENOSPC. The error must carry the code, its message and
    // the path that was given.
    const EInOutError e = InOutErrorOf([] { WriteRecords("/dev/full", NumberedSet(2)); });
    EXPECT_EQ(e.ErrorCode(), io_codes::NotEnoughSpace);
    EXPECT_STREQ(e.what(), "I/O エラー (112)");
    EXPECT_EQ(e.Path(), "/dev/full");
}

TEST_F(WriterTest, FailedWriteLeavesTheBlocksThatReachedTheFile) {
    // The 280 bytes of a complete save, used to check the part that survives.
    const std::string full = Written(NumberedSet(10));
    const std::string path = dir / "partial.kfl";
    // The file size limit is set only in a child process, and the code that the second function
    // returns comes back as the result.
    const auto code = testing::RunInChild(
        [] {
            // Writes beyond 256 bytes fail with EFBIG.
            std::signal(SIGXFSZ, SIG_IGN);
            // 256 bytes is exactly two 128-byte blocks, so the third block is refused. With
            // SIGXFSZ ignored, the write fails instead of killing the child.
            struct rlimit limit {256, 256};
            return ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
        },
        [&] {
            try {
                WriteRecords(path, NumberedSet(10));
                return 0;
            } catch (const EInOutError& e) {
                return e.ErrorCode();
            }
        });
    ASSERT_TRUE(code.has_value());
    // The error code is the errno value plus 1000.
    EXPECT_EQ(*code, 1000 + EFBIG);
    // Two whole blocks, ending inside the tenth line; the file stays.
    EXPECT_EQ(testing::ReadFile(path), full.substr(0, 256));
    // The failed save must not leave the file open or locked.
    EXPECT_TRUE(testing::IsUnlocked(path));
}

struct TargetFailureCase {
    const char* name;
    std::string relativePath;
    int code;
    const char* text;
};

// Each case gives the error code and the exact message text. A trailing slash on a folder fails
// like the folder itself. The name with a NUL is built with an explicit length of 12, so the
// embedded NUL stays in the path.
const TargetFailureCase kTargetFailures[] = {
    {"MissingFolder", "no-such-folder/out.kfl", 3, "ファイル名の指定が間違っています"},
    {"FileAsFolder", "plain.txt/out.kfl", 3, "ファイル名の指定が間違っています"},
    {"Folder", "folder", 5, "ファイルへのアクセスが拒否されました"},
    {"FolderWithSlash", "folder/", 5, "ファイルへのアクセスが拒否されました"},
    {"ReadOnlyFile", "readonly.kfl", 5, "ファイルへのアクセスが拒否されました"},
    {"Socket", "socket", 105, "I/O エラー (105)"},
    {"NameWithNul", std::string("bad\0name.kfl", 12), 123, "I/O エラー (123)"},
};

class WriterTargetTest : public WriterTest, public ::testing::WithParamInterface<TargetFailureCase> {};

TEST_P(WriterTargetTest, OpenFailsAndChangesNothing) {
    const TargetFailureCase& c = GetParam();
    testing::WriteFile(dir / "plain.txt", "keep\n");
    std::filesystem::create_directory(dir / "folder");
    testing::WriteFile(dir / "readonly.kfl", "read-only content\r\n");
    ::chmod((dir / "readonly.kfl").c_str(), 0444);
    // A bound Unix socket leaves a socket entry in the folder, a path that exists but is not a
    // regular file.
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // address was zeroed, so copying at most size − 1 bytes keeps a terminating NUL.
    std::strncpy(address.sun_path, (dir / "socket").c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // Counted once every fixture exists, so the later check shows whether the failed save added an
    // entry.
    const std::size_t entries = testing::EntriesIn(dir.Path());

    const std::string path = dir / c.relativePath;
    const EInOutError e = InOutErrorOf([&] { WriteRecords(path, NumberedSet(3)); });
    ::close(sock);
    EXPECT_EQ(e.ErrorCode(), c.code);
    EXPECT_STREQ(e.what(), c.text);
    // The failed open must create no entry and must leave the other files untouched.
    EXPECT_EQ(testing::EntriesIn(dir.Path()), entries) << "nothing is created";
    EXPECT_EQ(testing::ReadFile(dir / "plain.txt"), "keep\n");
    EXPECT_EQ(testing::ReadFile(dir / "readonly.kfl"), "read-only content\r\n");
}

INSTANTIATE_TEST_SUITE_P(Targets, WriterTargetTest, ::testing::ValuesIn(kTargetFailures),
                         [](const auto& info) { return std::string(info.param.name); });

// The system's own permission check: as root (CI) the save runs as nobody;
// a file of another user can only be made as root.
TEST_F(WriterTest, AccessDeniedForAnUnprivilegedUser) {
    // Lets the unprivileged child reach the folder at all.
    dir.OpenToAll();
    std::filesystem::create_directory(dir / "closed");
    ::chmod((dir / "closed").c_str(), 0555);
    // The folder is made 0555, so no new entry can be created in it.
    std::vector<std::string> targets{dir / "closed/new.kfl"};
    const std::string others = testing::WriteFile(dir / "others.kfl", "not yours\r\n");
    ::chmod(others.c_str(), 0644);
    // Only a root test process makes others.kfl belong to a user other than the child. Mode 0644
    // then leaves that child only read access.
    if (::geteuid() == 0) targets.push_back(others);
    for (const std::string& path : targets) {
        const auto code = testing::RunInChild(testing::BecomeUnprivileged, [&] {
            try {
                WriteRecords(path, NumberedSet(1));
                return 0;
            } catch (const EInOutError& e) {
                return e.ErrorCode();
            }
        });
        ASSERT_TRUE(code.has_value());
        // The child returns -1 when it cannot drop its privileges.
        ASSERT_NE(*code, -1) << "could not drop privileges";
        EXPECT_EQ(*code, io_codes::AccessDenied) << path;
    }
    EXPECT_EQ(testing::ReadFile(others), "not yours\r\n");
    EXPECT_FALSE(testing::Exists(dir / "closed/new.kfl"));
}

TEST_F(WriterTest, TargetHeldOpenByAnotherProgram) {
    const std::string path = testing::WriteFile(dir / "held.kfl", "held content\r\n");
    // Both a shared lock and an exclusive lock held elsewhere must make the save fail.
    for (short type : {F_RDLCK, F_WRLCK}) {
        // The lock is held only for this pass of the loop, so each lock type starts from an
        // unlocked file.
        testing::ForeignLock other(path, type);
        const EInOutError e = InOutErrorOf([&] { WriteRecords(path, NumberedSet(2)); });
        EXPECT_EQ(e.ErrorCode(), io_codes::SharingViolation);
        EXPECT_STREQ(e.what(), "I/O エラー (32)");
        EXPECT_EQ(testing::ReadFile(path), "held content\r\n");
    }
}

TEST_F(WriterTest, FileIsClosedAfterTheSave) {
    const std::string path = dir / "out.kfl";
    WriteRecords(path, NumberedSet(2));
    // After a successful save no lock or open handle may remain on the file.
    EXPECT_TRUE(testing::IsUnlocked(path));
}

}  // namespace
}  // namespace pelvaro
