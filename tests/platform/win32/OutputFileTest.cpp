// The output file: created or emptied, each write readable at once, refused where Windows refuses it.
#include "win32/FileAttributes.h"
#include "win32/LastError.h"
#include "win32/OutputFile.h"

#include "TempDrive.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;
using namespace win32;
using testing_support::ReadFile;
using testing_support::TempDrive;
using testing_support::WriteFile;

TEST(OutputFile, EmptiesAnOldFileAndEachWriteCanBeReadAtOnce)
{
    TempDrive drive;
    WriteFile(drive.Host("log.txt"), "an older log, longer than the new one");
    const auto file = CreateOutputFile(drive.Windows("log.txt"));
    ASSERT_NE(file, nullptr) << GetLastError();
    EXPECT_EQ(ReadFile(drive.Host("log.txt")), "");
    ASSERT_TRUE(file->Write("first line\n"));
    EXPECT_EQ(ReadFile(drive.Host("log.txt")), "first line\n") << "readable while the writer holds it";
    ASSERT_TRUE(file->Write("second line\n"));
    EXPECT_EQ(ReadFile(drive.Host("log.txt")), "first line\nsecond line\n");
}

TEST(OutputFile, IsRefusedForAMissingFolderAFolderAndAReadOnlyFile)
{
    TempDrive drive;
    fs::create_directory(drive.Host("folder"));
    WriteFile(drive.Host("readonly.txt"), "kept");
    ASSERT_TRUE(SetFileAttributesW(drive.Windows("readonly.txt"), faReadOnly));
    const struct {
        const char* name;
        DWORD error;
    } cases[] = {
        {"missing/log.txt", ErrorPathNotFound},
        {"folder", ErrorAccessDenied},
        {"readonly.txt", ErrorAccessDenied},
    };
    for (const auto& refused : cases) {
        EXPECT_EQ(CreateOutputFile(drive.Windows(refused.name)), nullptr) << refused.name;
        EXPECT_EQ(GetLastError(), refused.error) << refused.name;
    }
    EXPECT_EQ(ReadFile(drive.Host("readonly.txt")), "kept");
    EXPECT_FALSE(fs::exists(drive.Host("missing")));
}

}  // namespace
