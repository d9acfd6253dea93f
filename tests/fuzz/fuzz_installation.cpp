// Fuzz target for the whole installation: an old installation, a pack of valid and hostile members, a log place and a failing call, drawn from the bytes; a broken invariant aborts.
#include "FuzzedInstallation.h"
#include "InstallationCase.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>

#include <fuzzer/FuzzedDataProvider.h>

// Pauses of a second or more pass at once (see CMakeLists.txt): the commit's pause before Masks moves,
// and a quiet wait for a holder, which no case here has; the shorter steps of a wait are the platform's own.
extern "C" void __real__ZN5win325SleepEj(std::uint32_t milliseconds);
extern "C" void __wrap__ZN5win325SleepEj(std::uint32_t milliseconds)
{
    if (milliseconds < 1000) __real__ZN5win325SleepEj(milliseconds);
}

namespace {

// How often each exit code ended a case, told when the fuzzer ends: whether the cases install often enough.
std::map<int, long>& Endings()
{
    static std::map<int, long> endings;
    return endings;
}

void TellEndings()
{
    std::string told;
    for (const auto& [code, count] : Endings()) told += " " + std::to_string(code) + ": " + std::to_string(count);
    std::fprintf(stderr, "fuzz_installation: the runs' exit codes (code: runs):%s\n", told.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Made before the handler is registered, so that it goes after the handler has run.
    Endings();
    std::atexit(TellEndings);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider bytes(data, size);
    const installation_fuzzing::InstallationCase installation = installation_fuzzing::DrawCase(bytes);
    const installation_fuzzing::CheckedRun checked = installation_fuzzing::RunAndCheck(installation);
    ++Endings()[checked.ending];
    // TAMBORELS_FUZZ_SHOW=1 tells each case and how it ended, to see what a seed of the corpus does.
    static const bool show = std::getenv("TAMBORELS_FUZZ_SHOW") != nullptr;
    if (show) {
        std::fprintf(stderr, "%s\nexit code %d\n\n", installation_fuzzing::Describe(installation).c_str(), checked.ending);
    }
    if (checked.broken.empty()) return 0;
    std::fprintf(stderr, "A broken invariant of the installation.\n%s\n%s\n",
                 installation_fuzzing::Describe(installation).c_str(), checked.broken.c_str());
    // libFuzzer keeps the input that aborts as crash-*.
    std::abort();
}
