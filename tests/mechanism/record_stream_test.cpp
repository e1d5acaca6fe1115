// The record stream that feeds the converter's writers: every record once,
// in order, across runs and threads, with the header and the end of the
// writer; the records of a writer that keeps state come on one thread.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "faultdata/fault_data.h"
#include "file_test_support.h"
#include "platform/extended.h"
#include "platform/file_access.h"
#include "record_stream.h"
#include "record_writer.h"

namespace pelvaro::convert {
namespace {

class TNumberWriter final : public TRecordWriter {
public:
    TNumberWriter(TPlaneChoice planes, bool concurrent) : TRecordWriter(planes), concurrent_(concurrent) {}
    bool FormsConcurrently() const override { return concurrent_; }
    void Begin(std::int32_t records, TTextBuffer& out) override {
        out.Append("begin " + std::to_string(records) + "\n");
    }
    void Record(const TRecordView& record, TTextBuffer& out) override {
        if (!concurrent_) {
            if (record.Number == 1) thread_ = std::this_thread::get_id();
            if (std::this_thread::get_id() != thread_ || record.Number != last_ + 1) ++outOfOrder;
            last_ = record.Number;
        }
        ForEachPlane(record, [&](bool given, const TDat& d) {
            out.Append(std::to_string(record.Number) + (given ? " given " : " auxiliary ") + std::string(d.SenseText()) +
                       "\n");
        });
    }
    void End(TTextBuffer& out) override { out.Append("end\n"); }
    int outOfOrder = 0;

private:
    bool concurrent_;
    std::thread::id thread_;
    std::int32_t last_ = 0;
};

TEST(RecordStream, EveryRecordOnceInOrder) {
    InitFloatingPoint();
    constexpr std::int32_t kCount = 3 * 4096 + 17;
    TDataSet set;
    ResizeData(set, kCount);
    set.DataCount = kCount;
    for (std::int32_t i = 1; i <= kCount; ++i) {
        TDat& d = set.Data[static_cast<std::size_t>(i)];
        d.Strike = static_cast<float>(i % 360);
        d.Dip = 90;
        d.Rake = i % 2 == 0 ? 0.0f : 180.0f;  // S and D, swapped on the auxiliary plane
        ComputeFaultPlane(d);
        ComputeSlipLine(d);
    }
    testing::TempDir dir;
    for (int threads : {1, 2, 5}) {
        for (bool concurrent : {true, false}) {
            for (bool checkFirst : {true, false}) {
                TNumberWriter writer(TPlaneChoice::Both, concurrent);
                {
                    TFileHandle file = TFileHandle::CreateForWriting(dir / "out");
                    StreamRecords(file, set, writer, threads, checkFirst, false);
                    file.Close();
                }
                std::string expected = "begin " + std::to_string(kCount) + "\n";
                for (std::int32_t i = 1; i <= kCount; ++i) {
                    const std::string n = std::to_string(i);
                    expected += i % 2 == 0 ? n + " given S\n" + n + " auxiliary D\n"
                                           : n + " given D\n" + n + " auxiliary S\n";
                }
                expected += "end\n";
                EXPECT_EQ(testing::ReadFile(dir / "out"), expected) << threads << " threads";
                EXPECT_EQ(writer.outOfOrder, 0);
            }
        }
    }
}

}  // namespace
}  // namespace pelvaro::convert
