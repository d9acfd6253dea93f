// ProgramWouldStart on Linux: what execve would refuse, found without running anything.
#include "win32/Process.h"

#include "TempDrive.h"
#include "posix/OwnFileSystem.h"

#include "win32/LastError.h"

#include <gtest/gtest.h>

#include <sys/mount.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace win32;
using testing_support::TempDrive;

// Writes `content` to `path` as a file its owner may run.
void Executable(const fs::path& path, const std::string& content)
{
    testing_support::WriteFile(path, content);
    // The mode becomes 0700 whatever it was before, so a case built with this helper is judged by
    // its content and not by a missing execute bit.
    fs::permissions(path, fs::perms::owner_all);
}

// A copy of a program of this machine, with `patch` applied to its bytes.
void CopyOfAProgram(const fs::path& path, void (*patch)(std::string&))
{
    // /proc/self/exe is the running test binary, so a copy left unpatched has the format this
    // machine's kernel takes.
    std::string bytes = testing_support::ReadFile("/proc/self/exe");
    patch(bytes);
    Executable(path, bytes);
}

// The program p as the last of `scripts` "#!" scripts in a row, each naming the one before it, the
// first naming a copy of this machine's own program.
void ScriptChain(const TempDrive& drive, int scripts)
{
    CopyOfAProgram(drive.Host("0"), [](std::string&) {});
    for (int level = 1; level <= scripts; ++level) {
        const fs::path script = level == scripts ? drive.Host("p") : drive.Host(std::to_string(level));
        Executable(script, "#!" + drive.Host(std::to_string(level - 1)).string() + "\n: >ran\n");
    }
}

// Whether the check takes `program` ("T:\..."), and the error it sets when it does not.
struct StartCase {
    const char* label;
    // Puts the thing to be started at "p" on an empty drive. A plain function pointer takes only
    // lambdas without captures, so the drive comes in as the argument.
    void (*make)(const TempDrive& drive);
    std::optional<DWORD> error;  // none: it would start
};

TEST(ProgramWouldStartOnLinux, ProvesWhatExecveWouldDoWithoutRunningIt)
{
    const StartCase cases[] = {
        {"a script whose shell exists", [](const TempDrive& d) { Executable(d.Host("p"), "#!/bin/sh\n: >ran\n"); },
         std::nullopt},
        {"a script with an argument to its shell",
         [](const TempDrive& d) { Executable(d.Host("p"), "#!/bin/sh -e\n: >ran\n"); }, std::nullopt},
        {"this machine's own program", [](const TempDrive& d) { CopyOfAProgram(d.Host("p"), [](std::string&) {}); },
         std::nullopt},
        {"a script of one line, without its end", [](const TempDrive& d) { Executable(d.Host("p"), "#!/bin/sh"); },
         std::nullopt},
        {"a script whose shell's name a NUL ends",
         [](const TempDrive& d) { Executable(d.Host("p"), std::string("#!/bin/sh\0: >ran\n", 17)); }, std::nullopt},
        {"a script whose shell's name runs past what the kernel reads",
         [](const TempDrive& d) { Executable(d.Host("p"), "#!/" + std::string(300, 'a') + "\n: >ran\n"); },
         ErrorBadExeFormat},
        {"a script whose shell is missing",
         [](const TempDrive& d) { Executable(d.Host("p"), "#!/no/such/shell\n: >ran\n"); }, ErrorFileNotFound},
        {"a script whose shell is a text",
         [](const TempDrive& d) {
             Executable(d.Host("shell"), "not a program\n");
             Executable(d.Host("p"), "#!" + d.Host("shell").string() + "\n: >ran\n");
         },
         ErrorBadExeFormat},
        {"a script that names no shell", [](const TempDrive& d) { Executable(d.Host("p"), "#!\n: >ran\n"); },
         ErrorBadExeFormat},
        {"an empty file", [](const TempDrive& d) { Executable(d.Host("p"), ""); }, ErrorBadExeFormat},
        // execve follows five "#!" scripts in a row to the program that runs, and fails with
        // ELOOP at a sixth.
        {"five scripts in a row", [](const TempDrive& d) { ScriptChain(d, 5); }, std::nullopt},
        {"six scripts in a row", [](const TempDrive& d) { ScriptChain(d, 6); }, ErrorBadExeFormat},
        // This machine's program with its header saying 32 bits where it has 64 (or the other way
        // round), or the other byte order: the machine alone does not make it runnable.
        {"a program of the other word size",
         [](const TempDrive& d) { CopyOfAProgram(d.Host("p"), [](std::string& bytes) { bytes[4] ^= 3; }); },
         ErrorBadExeFormat},
        {"a program of the other byte order",
         [](const TempDrive& d) { CopyOfAProgram(d.Host("p"), [](std::string& bytes) { bytes[5] ^= 3; }); },
         ErrorBadExeFormat},
        {"a program of another machine",
         [](const TempDrive& d) { CopyOfAProgram(d.Host("p"), [](std::string& bytes) { bytes[18] ^= 0x7F; }); },
         ErrorBadExeFormat},
        {"a program that may not be run",
         [](const TempDrive& d) {
             CopyOfAProgram(d.Host("p"), [](std::string&) {});
             fs::permissions(d.Host("p"), fs::perms::owner_read | fs::perms::owner_write);
         },
         ErrorAccessDenied},
        {"a folder", [](const TempDrive& d) { fs::create_directories(d.Host("p")); }, ErrorAccessDenied},
        {"a link to a script", [](const TempDrive& d) {
             Executable(d.Host("script"), "#!/bin/sh\n: >ran\n");
             fs::create_symlink(d.Host("script"), d.Host("p"));
         },
         std::nullopt},
    };
    for (const StartCase& c : cases) {
        const TempDrive drive;
        c.make(drive);
        SetLastError(ErrorSuccess);
        EXPECT_EQ(ProgramWouldStart("\"T:\\p\" xvf \"pack.tar\"", "T:\\"), !c.error.has_value()) << c.label;
        if (c.error) {
            EXPECT_EQ(GetLastError(), *c.error) << c.label;
        }
        EXPECT_FALSE(fs::exists(drive.Host("ran"))) << c.label << ": nothing may run";
    }
}

TEST(ProgramWouldStartOnLinux, NeedsAWorkingFolderThatCanBeEntered)
{
    const TempDrive drive;
    Executable(drive.Host("p"), "#!/bin/sh\n");
    // The first folder does not exist; the second exists but is the script itself, which is a
    // file.
    for (const char* folder : {"T:\\nowhere", "T:\\p"}) {
        EXPECT_FALSE(ProgramWouldStart("\"T:\\p\"", folder)) << folder;
        EXPECT_EQ(GetLastError(), ErrorDirectory) << folder;
    }
    // The same program starts from the drive's root, so the refusals above were due to the folder
    // alone.
    EXPECT_TRUE(ProgramWouldStart("\"T:\\p\"", "T:\\"));
}

// A volume mounted so that nothing on it runs: execve refuses every program there, and every
// interpreter a script elsewhere names there.
TEST(ProgramWouldStartOnLinux, RefusesAProgramOnAVolumeThatRunsNone)
{
    const TempDrive drive;
    fs::create_directories(drive.Host("noexec"));
    const auto told = testing_support::InOwnFileSystem(drive.Host("noexec"), "tmpfs", MS_NOEXEC, "size=1m", [&] {
        Executable(drive.Host("noexec/p"), "#!/bin/sh\n");
        Executable(drive.Host("noexec/shell"), "#!/bin/sh\n");
        Executable(drive.Host("script"), "#!" + drive.Host("noexec/shell").string() + "\n");
        std::string answers;
        for (const char* program : {"\"T:\\noexec\\p\"", "\"T:\\script\""}) {
            SetLastError(ErrorSuccess);
            const bool starts = ProgramWouldStart(program, "T:\\");
            answers += std::to_string(starts) + " " + std::to_string(GetLastError()) + ";";
        }
        return answers;
    });
    if (!told) GTEST_SKIP() << "this host lets a test mount nothing";
    const std::string refused = "0 " + std::to_string(ErrorAccessDenied) + ";";
    EXPECT_EQ(*told, refused + refused) << "the program on the volume, then a script whose interpreter lies there";
}

}  // namespace
