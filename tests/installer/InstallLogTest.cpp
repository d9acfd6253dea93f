// The install log: each line stamped with the local time, plain UTF-8 whatever the 8-bit text held.
#include "InstallLog.h"

#include "ReadOnlyFileSystem.h"
#include "TempDrive.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

namespace {

using testing_support::ReadFile;
using testing_support::TempDrive;

TEST(InstallLog, StampsEachLineAndWritesPlainUtf8)
{
    TempDrive drive;
    std::string problem;
    const auto log = InstallLog::Create("T:\\setup.log", problem);
    ASSERT_NE(log, nullptr) << problem;
    log->Write("Archive caf\xC3\xA9.tar: installed");
    // A byte of a host name that is not UTF-8 would make the whole log unreadable as UTF-8.
    log->Write("Archive \xFF.tar: not installed, tar ended with exit code 2\nsecond line of the same text");

    const std::string stamp = R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} )";
    const std::regex expected(stamp + "Archive caf\xC3\xA9\\.tar: installed\n" + stamp +
                              "Archive \xEF\xBF\xBD\\.tar: not installed, tar ended with exit code 2\n" + stamp +
                              "second line of the same text\n");
    const std::string written = ReadFile(drive.Host("setup.log"));
    EXPECT_TRUE(std::regex_match(written, expected)) << written;
}

TEST(InstallLog, SaysWhyItCannotBeCreatedAndWhatToDo)
{
    TempDrive drive;
    std::filesystem::create_directory(drive.Host("folder"));
    const struct {
        std::string file, told;
    } cases[] = {
        {"T:\\missing\\setup.log", "The install log T:\\missing\\setup.log cannot be written: its folder does not "
                                   "exist. Give /LOG a file in a folder that exists. Nothing was installed."},
        {"T:\\folder", "The install log T:\\folder cannot be written: a folder or a read-only file has that name. "
                       "Give /LOG a file that may be written. Nothing was installed."},
    };
    for (const auto& c : cases) {
        std::string problem;
        EXPECT_EQ(InstallLog::Create(c.file, problem), nullptr) << c.file;
        EXPECT_EQ(problem, c.told);
    }
    EXPECT_TRUE(std::filesystem::is_directory(drive.Host("folder")));
}

// A failure without advice of its own names the system's words for it, not a bare number.
TEST(InstallLog, NamesTheWordsOfASystemErrorOnAReadOnlyFileSystem)
{
    TempDrive drive;
    std::filesystem::create_directory(drive.Host("sealed"));
    const auto problem = testing_support::InReadOnlyFileSystem(drive.Host("sealed"), [] {
        std::string why;
        return InstallLog::Create("T:\\sealed\\setup.log", why) == nullptr ? why : std::string("created");
    });
    if (!problem) GTEST_SKIP() << testing_support::NoReadOnlyFileSystemHere;
    EXPECT_EQ(*problem, "The install log T:\\sealed\\setup.log cannot be written: The media is write protected "
                        "(error 19). Give /LOG another file. Nothing was installed.");
}

}  // namespace
