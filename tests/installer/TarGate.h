// gated_tar as a setup folder's tar, and the gate it waits at: the root of drive T:, which TAMBORELS_TEST_TAR_GATE names while the object lives.
#pragma once

#include "BesideProgram.h"
#include "ProgramProcess.h"
#include "TempDrive.h"

#include "win32/Environment.h"

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

namespace installer_testing {

class TarGate {
public:
    TarGate() { win32::SetEnvironmentVariableW(Variable, drive_.Root().u16string()); }
    // Let go, so that a gated_tar that a failing test left behind ends by itself.
    ~TarGate()
    {
        if (!Opened()) Open(0);
        win32::SetEnvironmentVariableW(Variable, std::nullopt);
    }
    TarGate(const TarGate&) = delete;
    TarGate& operator=(const TarGate&) = delete;

    // The name of the setup's tar on this host.
#if defined(_WIN32)
    static constexpr const char* TarName = "tar.exe";
#else
    static constexpr const char* TarName = "tar";
#endif

    // gated_tar as the tar of the setup folder whose bin folder is `bin`.
    static void PlaceAsTar(const std::filesystem::path& bin)
    {
        std::filesystem::create_directories(bin);
#if defined(_WIN32)
        std::filesystem::copy_file(testing_support::BesideProgram("gated_tar.exe"), bin / TarName);
#else
        std::filesystem::copy_file(testing_support::BesideProgram("gated_tar"), bin / TarName);
#endif
    }

    // From now on a gated_tar first has `tar` unpack the archive as the setup asked, then waits at
    // the gate: what tar left is there for the test to change while the setup waits for tar.
    void UnpackWith(const std::filesystem::path& tar) const
    {
        const std::u8string path = tar.u8string();
        testing_support::WriteFile(drive_.Host("unpack-with"), std::string(path.begin(), path.end()));
    }

    // Ready for the next gated_tar: what the last one said and was told goes, what it unpacks with stays.
    void Reset() const
    {
        std::filesystem::remove(drive_.Host("started"));
        std::filesystem::remove(drive_.Host("open"));
    }

    // Whether a gated_tar has said that it runs.
    bool Started() const { return std::filesystem::exists(drive_.Host("started")); }
    bool Opened() const { return std::filesystem::exists(drive_.Host("open")); }
    // Lets the gated_tar go, to end with `exitCode`. Named only once written, so that it never reads half of it.
    void Open(int exitCode) const
    {
        testing_support::WriteFile(drive_.Host("open.part"), std::to_string(exitCode));
        std::filesystem::rename(drive_.Host("open.part"), drive_.Host("open"));
    }
    // Whether the gated_tar that said it runs has ended within `bound`; it must not have been reaped yet.
    bool EndsWithin(std::chrono::milliseconds bound) const
    {
        testing_support::ProcessWatch tar(std::stoul(testing_support::ReadFile(drive_.Host("started"))));
        return tar.EndsWithin(bound);
    }

private:
    static constexpr const char16_t* Variable = u"TAMBORELS_TEST_TAR_GATE";
    const testing_support::TempDrive drive_{'T'};
};

}  // namespace installer_testing
