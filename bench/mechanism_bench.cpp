// Benchmarks of the focal mechanisms: the auxiliary plane with the axes and
// regime per record (one-decimal angles, as catalogues give them, and
// arbitrary singles), the auxiliary planes through the three passes, and the
// converter's plane choices and formats at a million records against the
// plain KFL conversion. Peak memory comes from bench/run_mechanism.sh.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "converter.h"
#include "faultdata/fault_data.h"
#include "generated_input.h"
#include "mechanism/auxiliary_data.h"
#include "mechanism/mechanism.h"
#include "platform/extended.h"

namespace fs = std::filesystem;
using namespace pelvaro;

namespace {

constexpr int kRecords = 1000000;

class TNoGrid final : public TGridCells {
public:
    void SetCell(int, int, std::string_view) override {}
    bool WantsTexts() const override { return false; }
};

// Strike, dip and rake with one decimal, or arbitrary singles.
TDataSet GeneratedSet(bool arbitrary) {
    TDataSet set;
    ResizeData(set, kRecords);
    set.DataCount = kRecords;
    std::mt19937_64 random(20240611u);
    std::uniform_int_distribution<int> strike(0, 3599), dip(0, 900), rake(-1800, 1800);
    std::uniform_real_distribution<float> s(0, 360), d(0, 90), r(-180, 180);
    for (int i = 1; i <= kRecords; ++i) {
        TDat& t = set.Data[static_cast<std::size_t>(i)];
        if (arbitrary) {
            t.Strike = s(random), t.Dip = d(random), t.Rake = r(random);
        } else {
            t.Strike = static_cast<float>(strike(random)) / 10, t.Dip = static_cast<float>(dip(random)) / 10;
            t.Rake = static_cast<float>(rake(random)) / 10;
        }
    }
    return set;
}

void BM_MechanismOf(benchmark::State& state) {
    InitFloatingPoint();
    const TDataSet set = GeneratedSet(state.range(0) != 0);
    for (auto _ : state) {
        for (int i = 1; i <= kRecords; ++i) {
            const TDat& d = set.Data[static_cast<std::size_t>(i)];
            benchmark::DoNotOptimize(MechanismOf(d.Strike, d.Dip, d.Rake));
        }
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_MechanismOf)->Arg(0)->Arg(1)->ArgName("arbitrary")->Unit(benchmark::kMillisecond);

// The mechanisms and the auxiliary planes through the passes, on one thread.
void BM_DeriveMechanisms(benchmark::State& state) {
    InitFloatingPoint();
    const TDataSet set = GeneratedSet(false);
    TMechanismRun run;
    TNoGrid grid;
    for (auto _ : state) {
        for (int first = 1; first <= kRecords; first += 8192) {
            DeriveMechanisms(set, first, std::min(first + 8191, kRecords), run, grid);
        }
        benchmark::DoNotOptimize(run.Auxiliary.Data.data());
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_DeriveMechanisms)->Unit(benchmark::kMillisecond);

// The whole converter, input file to output file, with the default threads.
const char* const kChoices[][4] = {
    {"kfl", "given", "", ""},        // the plain KFL conversion
    {"csv", "both", "", ""},         // the goal: at most 2.5 times the plain one
    {"kfl", "both", "", ""},
    {"csv", "given", "", ""},
    {"jsonl", "both", "", ""},
    {"table", "given", "", ""},
    {"table", "both", "", ""},
};

void BM_Converter(benchmark::State& state) {
    const auto* choice = kChoices[state.range(0)];
    const fs::path folder = fs::temp_directory_path() / ("pelvaro-mechanism-bench-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const std::string input = (folder / "input.txt").string(), output = (folder / "output").string();
    if (!bench::WriteGeneratedInput(input, kRecords)) {
        state.SkipWithError("cannot write the input");
        return;
    }
    std::ostringstream errors;
    TConverterStreams streams;
    streams.Errors = &errors;
    for (auto _ : state) {
        if (RunConverter({input, "-o", output, "--format", choice[0], "--plane", choice[1]}, streams) != kExitSuccess) {
            state.SkipWithError(errors.str().c_str());
            break;
        }
    }
    state.SetLabel(std::string("--format ") + choice[0] + " --plane " + choice[1]);
    state.SetItemsProcessed(state.iterations() * kRecords);
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}
BENCHMARK(BM_Converter)->DenseRange(0, 6)->ArgName("choice")->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
