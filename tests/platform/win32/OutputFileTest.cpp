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
    // The file is emptied by the opening itself, before anything is written.
    EXPECT_EQ(ReadFile(drive.Host("log.txt")), "");
    ASSERT_TRUE(file->Write("first line\n"));
    // Nothing is closed or flushed between the write and this read, so Write must hand its bytes
    // to the system before it returns, and the writer's sharing must let readers in.
    EXPECT_EQ(ReadFile(drive.Host("log.txt")), "first line\n") << "readable while the writer holds it";
    ASSERT_TRUE(file->Write("second line\n"));
    EXPECT_EQ(ReadFile(drive.Host("log.txt")), "first line\nsecond line\n");
}

// A flush keeps the file as it was written and the writer at its end: what comes after it follows
// what came before, whether it had anything to flush or not.
TEST(OutputFile, AFlushLeavesTheWriterWhereItWas)
{
    TempDrive drive;
    for (const OutputCreation creation : {OutputCreation::Always, OutputCreation::New}) {
        const std::string name = creation == OutputCreation::New ? "new.txt" : "log.txt";
        SCOPED_TRACE(name);
        const auto file = CreateOutputFile(drive.Windows(name), creation);
        ASSERT_NE(file, nullptr) << GetLastError();
        EXPECT_TRUE(file->Flush()) << "nothing written yet: " << GetLastError();
        ASSERT_TRUE(file->Write("first line\n"));
        EXPECT_TRUE(file->Flush()) << GetLastError();
        EXPECT_TRUE(file->Flush()) << "nothing new: " << GetLastError();
        EXPECT_EQ(ReadFile(drive.Host(name)), "first line\n");
        ASSERT_TRUE(file->Write("second line\n"));
        EXPECT_TRUE(file->Flush()) << GetLastError();
        EXPECT_EQ(ReadFile(drive.Host(name)), "first line\nsecond line\n");
    }
}

// A file held by one writer refuses a second one, as sharing only reading does, and keeps what the
// first wrote; once the first has closed it, a new writer takes it and empties it.
TEST(OutputFile, AHeldFileRefusesASecondWriterAndKeepsTheFirstOnesLines)
{
    TempDrive drive;
    // Not const, unlike the other writers here, because the test closes it by reset() further
    // down.
    auto first = CreateOutputFile(drive.Windows("log.txt"));
    ASSERT_NE(first, nullptr) << GetLastError();
    ASSERT_TRUE(first->Write("the first writer's line\n"));

    // The first writer's calls may have left a code, so it is cleared to make sure the sharing
    // violation comes from the refused opening.
    SetLastError(ErrorSuccess);
    EXPECT_EQ(CreateOutputFile(drive.Windows("log.txt")), nullptr);
    EXPECT_EQ(GetLastError(), ErrorSharingViolation);
    // The default way of opening empties a file, so the refusal has to come before the emptying,
    // or the first writer's line would be gone.
    EXPECT_EQ(ReadFile(drive.Host("log.txt")), "the first writer's line\n");
    // The refused attempt must not disturb the first writer's position either: its next line
    // follows the first one.
    ASSERT_TRUE(first->Write("and its next one\n"));
    EXPECT_EQ(ReadFile(drive.Host("log.txt")), "the first writer's line\nand its next one\n");

    // Destroying the writer closes the file. Without this the next opening would meet the same
    // sharing violation.
    first.reset();
    const auto next = CreateOutputFile(drive.Windows("log.txt"));
    ASSERT_NE(next, nullptr) << GetLastError();
    EXPECT_EQ(ReadFile(drive.Host("log.txt")), "");
}

TEST(OutputFile, IsRefusedForAMissingFolderAFolderAndAReadOnlyFile)
{
    TempDrive drive;
    fs::create_directory(drive.Host("folder"));
    WriteFile(drive.Host("readonly.txt"), "kept");
    ASSERT_TRUE(SetFileAttributesW(drive.Windows("readonly.txt"), faReadOnly));
    // Each name with the code its refusal must give: a missing parent is a path error, while a
    // folder or a read-only file in the place of the output is denied access.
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
    // A refusal leaves no trace: the read-only file keeps its content, and the missing folder
    // isn't made on the way.
    EXPECT_EQ(ReadFile(drive.Host("readonly.txt")), "kept");
    EXPECT_FALSE(fs::exists(drive.Host("missing")));
}

// A new file is made only where no entry has the name: whatever has it stays as it was.
TEST(OutputFile, ANewOneIsMadeOnlyWhereTheNameIsFree)
{
    TempDrive drive;
    WriteFile(drive.Host("older.txt"), "an older log");
    WriteFile(drive.Host("readonly.txt"), "kept");
    ASSERT_TRUE(SetFileAttributesW(drive.Windows("readonly.txt"), faReadOnly));
    fs::create_directory(drive.Host("folder"));
    // With OutputCreation::New a taken name decides before the kind of entry or its attributes do.
    // A folder and a read-only file therefore give ErrorFileExists here, where the default way
    // gives ErrorAccessDenied.
    for (const char* taken : {"older.txt", "readonly.txt", "folder"}) {
        SetLastError(ErrorSuccess);
        EXPECT_EQ(CreateOutputFile(drive.Windows(taken), OutputCreation::New), nullptr) << taken;
        EXPECT_EQ(GetLastError(), ErrorFileExists) << taken;
    }
    EXPECT_EQ(ReadFile(drive.Host("older.txt")), "an older log");
    EXPECT_EQ(ReadFile(drive.Host("readonly.txt")), "kept");

    const auto made = CreateOutputFile(drive.Windows("new.txt"), OutputCreation::New);
    ASSERT_NE(made, nullptr) << GetLastError();
    ASSERT_TRUE(made->Write("a line\n"));
    EXPECT_EQ(ReadFile(drive.Host("new.txt")), "a line\n");
    // Opened the default way on purpose: an existing name is allowed there, so what refuses it is
    // the writer still held in `made`.
    EXPECT_EQ(CreateOutputFile(drive.Windows("new.txt")), nullptr) << "held by its writer";
    EXPECT_EQ(GetLastError(), ErrorSharingViolation);
}

}  // namespace
