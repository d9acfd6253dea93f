// Every file service meets paths that no Windows name can hold (as this host maps them) with a failure result,
// never a crash and never a stray file.
#include "win32/ExclusiveOpen.h"
#include "win32/FileAttributes.h"
#include "win32/FileOperations.h"
#include "win32/FileSearch.h"
#include "win32/FileTimes.h"
#include "win32/Folders.h"
#include "win32/ShellFileOperation.h"
#include "ParamLabel.h"

#include "TempDrive.h"

#include <gtest/gtest.h>

namespace {

using testing_support::PrintTo;

namespace fs = std::filesystem;
using namespace win32;

struct BadPath {
    const char* label;
    std::u16string path;  // under the drive's root when `onDrive`
    bool onDrive;
};

class BadInput : public testing::TestWithParam<BadPath> {
protected:
    std::u16string Path() const { return GetParam().onDrive ? drive.Windows() + GetParam().path : GetParam().path; }
    testing_support::TempDrive drive;
};

WideString List(const WideString& name)
{
    WideString list = name;
    list.append(2, u'\0');
    return list;
}

TEST_P(BadInput, FailsEverywhere)
{
    testing_support::WriteFile(drive.Host("good.jpg"));
    const std::u16string bad = Path();
    const std::u16string good = drive.Windows("good.jpg");

    EXPECT_EQ(GetFileAttributesW(bad), InvalidFileAttributes);
    EXPECT_FALSE(SetFileAttributesW(bad, faReadOnly));
    EXPECT_FALSE(DeleteFileW(bad));
    EXPECT_FALSE(CreateDirectoryW(bad));
    EXPECT_FALSE(CreateDirectoryTreeW(bad));
    EXPECT_FALSE(RemoveDirectoryW(bad));
    EXPECT_FALSE(CopyFileW(bad, drive.Windows("copy.jpg"), false));
    EXPECT_FALSE(CopyFileW(good, bad, false));
    EXPECT_FALSE(MoveFileW(bad, drive.Windows("moved.jpg")));
    EXPECT_FALSE(MoveFileW(good, bad));
    EXPECT_FALSE(MoveFileExW(good, bad, MovefileReplaceExisting));
    EXPECT_FALSE(CanOpenExclusively(bad));
    FileTimes times;
    EXPECT_FALSE(GetFileTimesW(bad, times));
    FindHandle search;
    TSearchRec entry;
    EXPECT_FALSE(FindFirst(bad, faAnyFile, search, entry));
    // An empty folder part would search the current drive's root, which is no bad input.
    if (!bad.empty()) {
        EXPECT_FALSE(FindFirst(bad + u"\\*.*", faAnyFile, search, entry));
    }

    // An empty name makes an empty list, which Windows copies with success, changing nothing.
    SHFILEOPSTRUCTW fromBad{FoCopy, List(bad), List(drive.Windows("into")), FofNoConfirmation};
    EXPECT_EQ(SHFileOperationW(fromBad) != 0, !bad.empty());
    SHFILEOPSTRUCTW toBad{FoMove, List(good), List(bad), FofNoConfirmation};
    EXPECT_NE(SHFileOperationW(toBad), 0);

    // Nothing moved, nothing left behind.
    EXPECT_TRUE(fs::exists(drive.Host("good.jpg")));
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& item : fs::directory_iterator(drive.Root())) ++entries;
    EXPECT_LE(entries, 2u) << "only good.jpg, and the shell's target folder at most";
}

INSTANTIATE_TEST_SUITE_P(
    Paths, BadInput,
    testing::Values(BadPath{"empty", u"", false}, BadPath{"unc", u"\\\\server\\share\\x.jpg", false},
                    BadPath{"tooLong", std::u16string(5000, u'n'), true},
                    BadPath{"nameTooLong", std::u16string(300, u'n'), true},
                    BadPath{"newline", u"a\nb.jpg", true}, BadPath{"quoteMark", u"a\"b.jpg", true},
                    BadPath{"loneSurrogate", u"caf\xD800.jpg", true}, BadPath{"colon", u"a:b", true}),
    testing_support::NamedByLabel());

}  // namespace
