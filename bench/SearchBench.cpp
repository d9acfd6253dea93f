// The cost of SearchFiles and CollectFiles against the size of a flat folder: it must grow in proportion.
#include "U_Functions.h"
#include "U_WFileListBox.h"

#include "TempDrive.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>

namespace {

namespace fs = std::filesystem;

// One drive per folder size, made once and kept for every run of that size.
const testing_support::TempDrive& FlatFolder(int files)
{
    static std::map<int, std::unique_ptr<testing_support::TempDrive>> drives;
    // Indexing the map adds a null pointer for a size not met before, which the test below takes
    // as "not built yet"; the reference lets the new drive land in the map itself.
    auto& drive = drives[files];
    if (!drive) {
        drive = std::make_unique<testing_support::TempDrive>('B');
        fs::create_directory(drive->Host("flat"));
        for (int i = 0; i < files; ++i) {
            // Indexes divisible by four become ".png": of 1000 files, 250 are ".png" and 750 match
            // "*.jpg".
            const fs::path file = drive->Host("flat/f" + std::to_string(i) + (i % 4 == 0 ? ".png" : ".jpg"));
            if (std::FILE* out = std::fopen(file.c_str(), "w")) std::fclose(out);
        }
    }
    ::setenv("TAMBORELS_DRIVE_B", drive->Root().c_str(), 1);
    return *drive;
}

void SearchFilesFlat(benchmark::State& state)
{
    // Called ahead of the loop, so building the files is not timed; it also points drive B: back
    // at this size's folder after a run of another size.
    const auto& drive = FlatFolder(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // A fresh list each time keeps results from piling up across iterations; making and
        // freeing it counts in the time.
        TTntStringList list;
        SearchFiles(drive.Windows("flat"), &list, u"*.jpg", 0);
        benchmark::DoNotOptimize(list.Count());
    }
    state.SetComplexityN(state.range(0));
}

void CollectFilesFlat(benchmark::State& state)
{
    const auto& drive = FlatFolder(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        TTntStringList list;
        benchmark::DoNotOptimize(CollectFiles(drive.Windows("flat"), &list, u"*.jpg", false, false, false));
    }
    state.SetComplexityN(state.range(0));
}

// Complexity fits the three sizes' times to a multiple of the N set above; a poor fit shows as a
// high RMS, not as a failed run.
BENCHMARK(SearchFilesFlat)
    ->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(CollectFilesFlat)
    ->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

}  // namespace

// Stands outside the unnamed namespace because it defines main, which must be global.
BENCHMARK_MAIN();
