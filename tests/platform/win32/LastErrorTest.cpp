// The last-error code of each service's common failures: the codes Windows gives for the same mistakes.
#include "win32/ExclusiveOpen.h"
#include "win32/FileAttributes.h"
#include "win32/FileOperations.h"
#include "win32/FileSearch.h"
#include "win32/FolderLock.h"
#include "win32/Folders.h"
#include "win32/LastError.h"
#include "win32/Process.h"
#include "ParamLabel.h"

#include "FileHolder.h"
#include "TempDrive.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>

namespace {

namespace fs = std::filesystem;
using namespace win32;
using testing_support::PrintTo;
using testing_support::TempDrive;
using testing_support::WriteFile;

// A drive T: holding a file, a read-only file, a folder with an entry, an empty folder.
void Arrange(const TempDrive& drive)
{
    // Arrange returns nothing because ASSERT_TRUE needs a void function.
    WriteFile(drive.Host("file"), "content");
    WriteFile(drive.Host("readonly"), "content");
    // The attribute comes after the content, since a file that is read-only already would refuse
    // to be written.
    ASSERT_TRUE(SetFileAttributesW(drive.Windows("readonly"), faReadOnly));
    // No step makes the folder itself: WriteFile is relied on to create the parent, and the entry
    // is what keeps RemoveDirectoryW from succeeding later.
    WriteFile(drive.Host("folder/entry"), "content");
    fs::create_directory(drive.Host("empty"));
}

// One failing call: false (or its failure value) is what it must give, and the code why.
struct FailureCase {
    // It ends up in the test's name through NamedByLabel, so it must be unique in the list and
    // made of plain letters and digits.
    const char* label;
    // Gives true when the call failed as expected, so each lambda turns the service's own result
    // round. Its locals are destroyed before the test reads the last error, so the destructors of
    // a search handle, a holder or a lock must leave that code alone.
    std::function<bool(const TempDrive&)> fails;
    DWORD code;
    // A second code that says the same, where hosts word it differently (a server that is not there).
    DWORD alsoRight = ErrorSuccess;
};

// Adds nothing to the parameter: each case makes its own drive in the test body, so a deletion or
// move that wrongly succeeds can't disturb the next case.
class LastError : public testing::TestWithParam<FailureCase> {};

TEST_P(LastError, TellsWhyTheCallFailed)
{
    const TempDrive drive;
    Arrange(drive);
    // Cleared after Arrange, whose own calls may leave a code behind. From here a call that fails
    // without setting a code shows up as ErrorSuccess.
    SetLastError(ErrorSuccess);
    EXPECT_TRUE(GetParam().fails(drive)) << "the call did not fail";
    // Read into a local at once, before the check and its message can run anything that changes
    // it.
    const DWORD code = GetLastError();
    // ErrorSuccess in alsoRight stands for "no second code" and is ruled out first; otherwise a
    // call that failed without setting a code would pass in every case that leaves the field out.
    // The server case, for instance, passes with ErrorBadNetPath or ErrorBadDevType, while
    // deleteAFolder passes with ErrorAccessDenied alone.
    EXPECT_TRUE(code == GetParam().code || (GetParam().alsoRight != ErrorSuccess && code == GetParam().alsoRight))
        << "the code is " << code;
}

// Failure shows as a reserved attribute value here, not as false, so it is compared and not
// negated.
bool NoAttributes(const std::u16string& path) { return GetFileAttributesW(path) == InvalidFileAttributes; }

// The folder is the one the program would start in. It exists in the case below, so the missing
// program is what the error reports.
bool NotStarted(const std::string& commandLine, const std::string& folder)
{
    STARTUPINFOA startup;
    PROCESS_INFORMATION child;
    return !CreateProcessA(commandLine, 0, folder, startup, child);
}

// Many cases come in pairs that differ in one condition, to pin which code belongs to which
// mistake: a missing last name gives ErrorFileNotFound, a missing folder on the way gives
// ErrorPathNotFound. Likewise a copy onto "readonly" gives ErrorFileExists when the target must
// not exist, and ErrorAccessDenied when it may be replaced.
INSTANTIATE_TEST_SUITE_P(
    Services, LastError,
    testing::Values(
        FailureCase{"attributesOfAMissingFile", [](const TempDrive& d) { return NoAttributes(d.Windows("missing")); },
                    ErrorFileNotFound},
        FailureCase{"attributesInAMissingFolder",
                    [](const TempDrive& d) { return NoAttributes(d.Windows("missing\\file")); }, ErrorPathNotFound},
        FailureCase{"attributesOfAnEmptyPath", [](const TempDrive&) { return NoAttributes(u""); }, ErrorPathNotFound},
        FailureCase{"attributesOnAServer", [](const TempDrive&) { return NoAttributes(u"\\\\server\\share\\x"); },
                    ErrorBadNetPath, ErrorBadDevType},
        FailureCase{"attributesOfAnInvalidName", [](const TempDrive& d) { return NoAttributes(d.Windows("a<b")); },
                    ErrorInvalidName},
        FailureCase{"deleteAReadOnlyFile", [](const TempDrive& d) { return !DeleteFileW(d.Windows("readonly")); },
                    ErrorAccessDenied},
        FailureCase{"deleteAFolder", [](const TempDrive& d) { return !DeleteFileW(d.Windows("empty")); },
                    ErrorAccessDenied},
        FailureCase{"deleteAMissingFile", [](const TempDrive& d) { return !DeleteFileW(d.Windows("missing")); },
                    ErrorFileNotFound},
        FailureCase{"copyOntoAnExistingFileThatMustNotExist",
                    [](const TempDrive& d) { return !CopyFileW(d.Windows("file"), d.Windows("readonly"), true); },
                    ErrorFileExists},
        FailureCase{"copyOntoAReadOnlyFile",
                    [](const TempDrive& d) { return !CopyFileW(d.Windows("file"), d.Windows("readonly"), false); },
                    ErrorAccessDenied},
        FailureCase{"copyAFolder",
                    [](const TempDrive& d) { return !CopyFileW(d.Windows("empty"), d.Windows("copy"), false); },
                    ErrorAccessDenied},
        FailureCase{"moveOntoAnExistingName",
                    [](const TempDrive& d) { return !MoveFileW(d.Windows("file"), d.Windows("readonly")); },
                    ErrorAlreadyExists},
        FailureCase{"moveAMissingFile",
                    [](const TempDrive& d) { return !MoveFileW(d.Windows("missing"), d.Windows("moved")); },
                    ErrorFileNotFound},
        FailureCase{"moveIntoAMissingFolder",
                    [](const TempDrive& d) { return !MoveFileW(d.Windows("file"), d.Windows("missing\\moved")); },
                    ErrorPathNotFound},
        FailureCase{"replaceAFolder",
                    [](const TempDrive& d) {
                        // The replace flag covers files, not folders: even an empty folder is
                        // refused, and with ErrorAccessDenied instead of the ErrorAlreadyExists
                        // that MoveFileW gives for a taken name.
                        return !MoveFileExW(d.Windows("file"), d.Windows("empty"), MovefileReplaceExisting);
                    },
                    ErrorAccessDenied},
        FailureCase{"createAnExistingFolder", [](const TempDrive& d) { return !CreateDirectoryW(d.Windows("empty")); },
                    ErrorAlreadyExists},
        FailureCase{"createInAMissingFolder",
                    [](const TempDrive& d) { return !CreateDirectoryW(d.Windows("missing\\new")); }, ErrorPathNotFound},
        FailureCase{"removeAFolderWithEntries",
                    [](const TempDrive& d) { return !RemoveDirectoryW(d.Windows("folder")); }, ErrorDirNotEmpty},
        FailureCase{"removeAFileAsAFolder", [](const TempDrive& d) { return !RemoveDirectoryW(d.Windows("file")); },
                    ErrorDirectory},
        FailureCase{"searchWithoutAMatch",
                    [](const TempDrive& d) {
                        FindHandle search;
                        TSearchRec entry;
                        // The folder searched is there and has entries, but none ends in ".none",
                        // so the code is the one for a missing file.
                        return !FindFirst(d.Windows("*.none"), faAnyFile, search, entry);
                    },
                    ErrorFileNotFound},
        FailureCase{"searchAMissingFolder",
                    [](const TempDrive& d) {
                        FindHandle search;
                        TSearchRec entry;
                        // Here the folder before the pattern is missing, which counts as a bad
                        // path whatever the pattern would match.
                        return !FindFirst(d.Windows("missing\\*.*"), faAnyFile, search, entry);
                    },
                    ErrorPathNotFound},
        FailureCase{"searchPastTheLastEntry",
                    [](const TempDrive& d) {
                        FindHandle search;
                        TSearchRec entry;
                        // Of the names that Arrange makes, "fil*" matches "file" and not "folder",
                        // so the first step succeeds and the second runs out. The && matters: a
                        // search that failed at once must not count as one that reached its end.
                        return FindFirst(d.Windows("fil*"), faAnyFile, search, entry) && !FindNext(search, entry);
                    },
                    ErrorNoMoreFiles},
        FailureCase{"exclusiveOpenOfAHeldFile",
                    [](const TempDrive& d) {
                        // Named, so that it holds the file until the lambda returns, after the
                        // attempt to open it.
                        const testing_support::FileHolder holder(d.Host("file"));
                        return !CanOpenExclusively(d.Windows("file"));
                    },
                    ErrorSharingViolation},
        FailureCase{"exclusiveOpenOfAReadOnlyFile",
                    [](const TempDrive& d) { return !CanOpenExclusively(d.Windows("readonly")); }, ErrorAccessDenied},
        FailureCase{"lockAFolderLockedAlready",
                    [](const TempDrive& d) {
                        // Kept in a variable so that the first lock outlives the second attempt.
                        // Its Held() is checked too, or a folder that can't be locked at all would
                        // look like one locked already.
                        const FolderLock first = LockFolderW(d.Windows("folder"));
                        return first.Held() && !LockFolderW(d.Windows("folder")).Held();
                    },
                    ErrorLockViolation},
        FailureCase{"startAMissingProgram", [](const TempDrive&) { return NotStarted("\"T:\\missing\"", "T:\\"); },
                    ErrorFileNotFound}),
    testing_support::NamedByLabel());

}  // namespace
