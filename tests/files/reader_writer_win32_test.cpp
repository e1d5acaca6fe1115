// The reader and the writer on Windows files: UTF-8 names, the bytes written
// without any line-end translation, and the sharing rules between the passes
// and other programs.
#include <windows.h>

#include <gtest/gtest.h>

#include "faultdata/fault_data.h"
#include "files/input_reader.h"
#include "files/output_writer.h"
#include "platform/decimal_separator.h"
#include "platform/errors.h"
#include "platform/extended.h"
#include "support/error_capture.h"
#include "support/win32_test_support.h"

namespace pelvaro {
namespace {

using testing::InOutErrorOf;
using testing::TTempFolder;

// ResizeData makes room for one record, which is stored at index 1; index 0 stays unused.
TDataSet OneRecord() {
    TDataSet set;
    ResizeData(set, 1);
    set.DataCount = 1;
    set.Data[1].Faz = 45;
    set.Data[1].Fpl = 30;
    set.Data[1].Saz = 123.4f;
    set.Data[1].Spl = 12.3f;
    set.Data[1].Sense = 'R';
    return set;
}

TEST(WindowsReaderWriter, ReadsAFileWithAUtf8Name) {
    InitFloatingPoint();
    TTempFolder dir;
    // The name holds a space and non-ASCII UTF-8 bytes. The second line carries a trailing word
    // after its three numbers.
    const std::string path = testing::WriteFileBytes(dir / "入力 ü.txt", "10 20 30\r\n40 50 60 rest\r\n");
    const std::int32_t count = CountRecords(path);
    ASSERT_EQ(count, 2);
    // count + 1 slots, because records are stored from index 1.
    TDatArray data(3);
    ReadRecords(path, count, data);
    // The first and third numbers of the second line become its Strike and Rake; "rest" is not
    // read.
    EXPECT_EQ(data[2].Strike, 40.0f);
    EXPECT_EQ(data[2].Rake, 60.0f);
    EXPECT_TRUE(testing::IsFree(path));
}

TEST(WindowsReaderWriter, WritesTheLineBytesUnchanged) {
    InitFloatingPoint();
    SetDecimalSeparator('.');
    TTempFolder dir;
    WriteRecords(dir / "out.kfl", OneRecord());
    // CR LF must come out unchanged; a translation of the line end would add a second CR.
    EXPECT_EQ(testing::ReadFileBytes(dir / "out.kfl"), "  45.0 30.0  123.4 12.3  R\r\n");
    EXPECT_TRUE(testing::IsFree(dir / "out.kfl"));
    // NUL is the Windows null device, opened by name.
    EXPECT_NO_THROW(WriteRecords("NUL", OneRecord()));
}

TEST(WindowsReaderWriter, OtherProgramsHoldingTheFile) {
    InitFloatingPoint();
    TTempFolder dir;
    const std::string input = testing::WriteFileBytes(dir / "in.txt", "1 2 3\n");
    {
        testing::THeldFile writer = testing::HeldByWriter(input);
        // A program holding the input open for writing makes counting fail with code 32.
        EXPECT_EQ(InOutErrorOf([&] { CountRecords(input); }).ErrorCode(), 32);
    }
    {
        // Another reader sharing for reading: both passes read on.
        testing::THeldFile reader = testing::HeldByReader(input);
        EXPECT_EQ(CountRecords(input), 1);
    }
    const std::string target = testing::WriteFileBytes(dir / "target.kfl", "keep");
    {
        testing::THeldFile reader = testing::HeldByReader(target);
        // A reader holding the target makes the save fail with code 32, and the target keeps its
        // four bytes.
        const EInOutError e = InOutErrorOf([&] { WriteRecords(target, OneRecord()); });
        EXPECT_EQ(e.ErrorCode(), 32);
        EXPECT_EQ(std::string(e.what()), "I/O エラー (32)");
    }
    EXPECT_EQ(testing::ReadFileBytes(target), "keep");
}

}  // namespace
}  // namespace pelvaro
