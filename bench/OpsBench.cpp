// bench_ops: the file operations of the run, each timed beside the shell tool that does the same work on the same data.
#include "U_FileUtils.h"
#include "U_Functions.h"
#include "U_WFileListBox.h"

#include "win32/ShellFileOperation.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Drive B: is the work folder on the disk, drive M: one on another file system (/dev/shm).
fs::path DiskRoot() { return std::getenv("TAMBORELS_DRIVE_B"); }
fs::path OtherRoot() { return std::getenv("TAMBORELS_DRIVE_M"); }

const std::string Sample(300, '\xAB');

void WriteFiles(const fs::path& folder, long count, const std::string& extension = ".jpg", long first = 0)
{
    fs::create_directories(folder);
    for (long i = first; i < first + count; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "f%06ld%s", i, extension.c_str());
        const int fd = ::open((folder / name).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0 || ::write(fd, Sample.data(), Sample.size()) < 0) std::abort();
        ::close(fd);
    }
}

// n files in folders of 100, ten of them under each top folder: d000/s0/..., as a pack unpacks.
void WriteTree(const fs::path& root, long count, const std::string& extension = ".jpg")
{
    for (long first = 0; first < count; first += 100) {
        const fs::path folder = root / ("d" + std::to_string(first / 1000)) / ("s" + std::to_string(first / 100 % 10));
        WriteFiles(folder, std::min(100L, count - first), extension, first);
    }
}

// A flat folder and a tree of n names, three in four "*.jpg", the others "*.png".
void WriteMixed(const fs::path& root, long count, bool tree)
{
    const long jpeg = count - count / 4;
    if (tree) {
        WriteTree(root, jpeg);
        WriteTree(root / "png", count - jpeg, ".png");
    } else {
        WriteFiles(root, jpeg);
        WriteFiles(root, count - jpeg, ".png", jpeg);
    }
}

long FilesUnder(const fs::path& root)
{
    long files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(root)) files += entry.is_regular_file() ? 1 : 0;
    return files;
}

// Runs a tool to its end, its output to /dev/null, in `folder` when given; false unless it exits with 0.
bool Spawn(const std::vector<std::string>& arguments, const fs::path& folder = {})
{
    std::vector<char*> argv;
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        if (!folder.empty() && ::chdir(folder.c_str()) != 0) ::_exit(127);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDOUT_FILENO);
        ::execvp(argv[0], argv.data());
        // Not exit(): the child must not run the parent's exit handlers or flush its buffers.
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// `mv -f -t <target> names...` in batches that keep each command line well inside ARG_MAX.
bool MoveWithMv(const fs::path& source, const fs::path& target, const std::vector<std::string>& names)
{
    for (std::size_t first = 0; first < names.size(); first += 20000) {
        std::vector<std::string> arguments{"mv", "-f", "-t", target.string(), "--"};
        const std::size_t last = std::min(names.size(), first + 20000);
        arguments.insert(arguments.end(), names.begin() + static_cast<long>(first), names.begin() + static_cast<long>(last));
        if (!Spawn(arguments, source)) return false;
    }
    return true;
}

// Each iteration: `setUp` untimed, `timed` on the clock, `check` and `tearDown` untimed.
void Measure(benchmark::State& state, const std::function<void()>& setUp, const std::function<bool()>& timed,
             const std::function<bool()>& check, const std::function<void()>& tearDown)
{
    for (auto _ : state) {
        setUp();
        const auto start = Clock::now();
        const bool done = timed();
        const auto stop = Clock::now();
        state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
        const bool right = done && check();
        tearDown();
        if (!right) {
            state.SkipWithError("the operation did not do its work");
            break;
        }
    }
    state.counters["files"] = static_cast<double>(state.range(0));
}

void Remove(const fs::path& path) { fs::remove_all(path); }

// DeleteDirectory as the run calls it on the unpacked folder, and `rm -r`.
void Delete(benchmark::State& state, bool tool)
{
    const long n = state.range(0);
    const fs::path tree = DiskRoot() / "delete";
    Measure(
        state, [&] { WriteTree(tree, n); },
        [&] {
            if (tool) return Spawn({"rm", "-r", tree.string()});
            return TFileUtils::DeleteDirectory(u"B:\\delete", true, true, false, true);
        },
        [&] { return !fs::exists(tree); }, [&] { Remove(tree); });
}

// SearchFiles and CollectFiles for "*.jpg", and `find` with the same pattern.
enum class Lister { Search, Collect, Find };
void List(benchmark::State& state, Lister lister, bool tree)
{
    const long n = state.range(0);
    const std::string name = (tree ? "tree" : "flat") + std::to_string(n);
    const fs::path folder = DiskRoot() / name;
    if (!fs::exists(folder)) WriteMixed(folder, n, tree);
    const WideString windows = u"B:\\" + WideString(name.begin(), name.end());
    const long expected = n - n / 4;
    long found = 0;
    Measure(
        state, [] {},
        [&] {
            TTntStringList list;
            switch (lister) {
            case Lister::Search:
                SearchFiles(windows, &list, u"*.jpg", tree ? sfRecurse : 0);
                found = list.Count();
                return true;
            case Lister::Collect:
                found = CollectFiles(windows, &list, u"*.jpg", tree, false, false);
                return true;
            case Lister::Find:
                found = expected;
                if (tree) return Spawn({"find", folder.string(), "-type", "f", "-iname", "*.jpg"});
                return Spawn({"find", folder.string(), "-maxdepth", "1", "-type", "f", "-iname", "*.jpg"});
            }
            return false;
        },
        [&] { return found == expected; }, [] {});
}

// MoveListedFiles of the JPEG files the run lists, into an empty or a full backup folder, and `mv`.
void MoveListed(benchmark::State& state, bool full, bool tool)
{
    const long n = state.range(0);
    const fs::path source = DiskRoot() / "target";
    const fs::path backup = DiskRoot() / "target_OLD";
    TTntStringList list;
    std::vector<std::string> names;
    Measure(
        state,
        [&] {
            WriteFiles(source, n);
            fs::create_directories(backup);
            if (full) WriteFiles(backup, n);
            list.Clear();
            CollectFiles(u"B:\\target\\", &list, u"*.jpg", false, false, false);
            names.clear();
            for (const auto& entry : fs::directory_iterator(source)) names.push_back(entry.path().filename().string());
        },
        [&] {
            if (tool) return MoveWithMv(source, backup, names);
            MoveListedFiles(u"B:\\target\\", u"B:\\target_OLD\\", &list, true);
            return true;
        },
        [&] { return fs::is_empty(source) && FilesUnder(backup) == n; },
        [&] {
            Remove(source);
            Remove(backup);
        });
}

// The shell's move of a folder of n files into another folder, and `mv`.
void ShellMove(benchmark::State& state, bool acrossFileSystems, bool tool)
{
    const long n = state.range(0);
    const fs::path from = (acrossFileSystems ? OtherRoot() : DiskRoot()) / "from";
    const fs::path into = DiskRoot() / "into";
    const WideString source = acrossFileSystems ? u"M:\\from\\pack" : u"B:\\from\\pack";
    Measure(
        state,
        [&] {
            WriteFiles(from / "pack", n);
            fs::create_directories(into);
        },
        [&] {
            if (tool) return Spawn({"mv", (from / "pack").string(), into.string() + "/"});
            win32::SHFILEOPSTRUCTW operation;
            operation.wFunc = win32::FoMove;
            operation.pFrom = source + WideString(2, u'\0');
            operation.pTo = u"B:\\into" + WideString(2, u'\0');
            operation.fFlags =
                win32::FofSilent | win32::FofNoConfirmation | win32::FofNoConfirmMkdir | win32::FofNoErrorUi;
            return win32::SHFileOperationW(operation) == 0;
        },
        [&] { return !fs::exists(from / "pack") && FilesUnder(into / "pack") == n; },
        [&] {
            Remove(from);
            Remove(into);
        });
}

// What starting a tool costs by itself: `true`, for reading the tools' figures at small n.
void ToolStart(benchmark::State& state)
{
    Measure(state, [] {}, [] { return Spawn({"true"}); }, [] { return true; }, [] {});
}

// Fewer iterations as n grows: each iteration of a changing case rebuilds its data first.
int Iterations(long n, bool readOnly)
{
    const long iterations = std::clamp(30000 / n, 1L, 20L) * (readOnly ? 3 : 1);
    return static_cast<int>(iterations);
}

void Register(const std::string& name, long n, bool readOnly, std::function<void(benchmark::State&)> run)
{
    benchmark::RegisterBenchmark(name.c_str(), [run](benchmark::State& state) { run(state); })
        ->Arg(n)
        ->UseManualTime()
        ->Iterations(Iterations(n, readOnly))
        ->Unit(benchmark::kMillisecond);
}

}  // namespace

// The sizes come from BENCH_SIZES ("1000 10000 100000" unless set); each case is registered as
// "<case>/tamborels" and "<case>/tool", one after the other, so that both meet the same machine.
int main(int argc, char** argv)
{
    if (DiskRoot().empty() || OtherRoot().empty()) {
        std::fprintf(stderr, "bench_ops: set TAMBORELS_DRIVE_B (a work folder) and TAMBORELS_DRIVE_M (one on another file system)\n");
        return 2;
    }
    std::vector<long> sizes;
    std::istringstream sizeText(std::getenv("BENCH_SIZES") ? std::getenv("BENCH_SIZES") : "1000 10000 100000");
    for (long n = 0; sizeText >> n;) sizes.push_back(n);

    benchmark::RegisterBenchmark("ToolStart/tool", ToolStart)->Arg(0)->UseManualTime()->Iterations(50)->Unit(benchmark::kMillisecond);
    for (const long n : sizes) {
        for (const bool tool : {false, true}) {
            Register(std::string("DeleteDirectory/") + (tool ? "tool" : "tamborels"), n, false,
                     [tool](benchmark::State& s) { Delete(s, tool); });
        }
        for (const bool tree : {false, true}) {
            const std::string where = tree ? "tree" : "flat";
            Register("SearchFiles " + where + "/tamborels", n, true, [tree](benchmark::State& s) { List(s, Lister::Search, tree); });
            Register("SearchFiles " + where + "/tool", n, true, [tree](benchmark::State& s) { List(s, Lister::Find, tree); });
            Register("CollectFiles " + where + "/tamborels", n, true, [tree](benchmark::State& s) { List(s, Lister::Collect, tree); });
            Register("CollectFiles " + where + "/tool", n, true, [tree](benchmark::State& s) { List(s, Lister::Find, tree); });
        }
        for (const bool full : {false, true}) {
            for (const bool tool : {false, true}) {
                Register(std::string("MoveListedFiles into ") + (full ? "full" : "empty") + " backup/" + (tool ? "tool" : "tamborels"),
                         n, false, [full, tool](benchmark::State& s) { MoveListed(s, full, tool); });
            }
        }
        for (const bool across : {false, true}) {
            for (const bool tool : {false, true}) {
                Register(std::string("Shell move ") + (across ? "across file systems" : "within a file system") + "/" +
                             (tool ? "tool" : "tamborels"),
                         n, false, [across, tool](benchmark::State& s) { ShellMove(s, across, tool); });
            }
        }
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
