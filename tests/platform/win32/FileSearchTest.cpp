// Folder searches: patterns, attribute masks, "." and ".." first, exact look-ups, no descriptor held.
#include "win32/FileAttributes.h"
#include "win32/FileSearch.h"
#include "ParamLabel.h"

#include "Links.h"
#include "Attributes.h"
#include "TempDrive.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <ostream>
#include <set>
#include <vector>

namespace {

using testing_support::PrintTo;

namespace fs = std::filesystem;
using namespace win32;
using testing_support::TempDrive;
using testing_support::WriteFile;

using Start = bool (*)(const WideString&, DWORD, FindHandle&, TSearchRec&);

std::vector<std::u16string> Search(const std::u16string& pattern, DWORD mask, Start start = FindFirst)
{
    std::vector<std::u16string> names;
    FindHandle handle;
    TSearchRec entry;
    for (bool found = start(pattern, mask, handle, entry); found; found = FindNext(handle, entry)) {
        names.push_back(entry.Name);
    }
    FindClose(handle);
    return names;
}

std::set<std::u16string> AsSet(const std::vector<std::u16string>& names) { return {names.begin(), names.end()}; }

class FileSearch : public testing::Test {
protected:
    void SetUp() override
    {
        WriteFile(drive.Host("pack/a.jpg"));
        WriteFile(drive.Host("pack/B.JPG"));
        WriteFile(drive.Host("pack/c.jpeg"));
        WriteFile(drive.Host("pack/noext"));
        WriteFile(drive.Host("pack/secret.jpg"));
        ASSERT_TRUE(SetFileAttributesW(drive.Windows("pack\\secret.jpg"), faHidden));
        WriteFile(drive.Host("pack/sys.jpg"));
        ASSERT_TRUE(SetFileAttributesW(drive.Windows("pack\\sys.jpg"), faSysFile));
        fs::create_directory(drive.Host("pack/designs"));
        fs::create_directory(drive.Host("pack/hiddenDir"));
        ASSERT_TRUE(SetFileAttributesW(drive.Windows("pack\\hiddenDir"), faHidden));
        if (testing_support::LinksAvailable()) {
            testing_support::MakeFolderLink(drive.Host("pack/designs"), drive.Host("pack/dirLink"));
        }
    }

    // `names` as the fixture's folder gives them: without the link where the host makes none.
    static std::set<std::u16string> Found(std::set<std::u16string> names)
    {
        if (!testing_support::LinksAvailable()) names.erase(u"dirLink");
        return names;
    }

    TempDrive drive;
};

TEST_F(FileSearch, DotEntriesComeFirstAsFolders)
{
    const auto names = Search(drive.Windows("pack\\*.*"), faAnyFile);
    ASSERT_GE(names.size(), 2u);
    EXPECT_EQ(names[0], u".");
    EXPECT_EQ(names[1], u"..");
    EXPECT_EQ(std::count(names.begin(), names.end(), u"."), 1);
    EXPECT_EQ(AsSet(names), Found({u".", u"..", u"a.jpg", u"B.JPG", u"c.jpeg", u"noext", u"secret.jpg", u"sys.jpg",
                                   u"designs", u"hiddenDir", u"dirLink"}));
}

struct MaskCase {
    const char* label;
    const char* pattern;
    DWORD mask;
    std::set<std::u16string> expected;
};

class FileSearchMasks : public FileSearch, public testing::WithParamInterface<MaskCase> {};

TEST_P(FileSearchMasks, DeliverWhatThePatternAndMaskTake)
{
    EXPECT_EQ(AsSet(Search(drive.Windows(std::string("pack\\") + GetParam().pattern), GetParam().mask)),
              Found(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FileSearchMasks,
    testing::Values(
        MaskCase{"plainFilesOnly", "*.*", faArchive, {u"a.jpg", u"B.JPG", u"c.jpeg", u"noext"}},
        MaskCase{"foldersAndPlainFiles", "*.*", faDirectory,
                 {u".", u"..", u"a.jpg", u"B.JPG", u"c.jpeg", u"noext", u"designs", u"dirLink"}},
        MaskCase{"everything", "*.jpg", faAnyFile, {u"a.jpg", u"B.JPG", u"secret.jpg", u"sys.jpg"}},
        MaskCase{"caseBlind", "*.JpG", faArchive, {u"a.jpg", u"B.JPG"}},
        MaskCase{"questionMarkIsOneCharacter", "?.jpg", faArchive, {u"a.jpg", u"B.JPG"}},
        MaskCase{"starAlone", "*", faArchive, {u"a.jpg", u"B.JPG", u"c.jpeg", u"noext"}},
        MaskCase{"extensionMustEnd", "*.jp", faArchive, {}},
        MaskCase{"exactNameLooksUpOneEntry", "a.jpg", faArchive, {u"a.jpg"}},
        MaskCase{"exactHiddenNeedsItsBit", "secret.jpg", faArchive, {}},
        MaskCase{"exactFolder", "designs", faDirectory, {u"designs"}},
        MaskCase{"exactMissing", "none.jpg", faAnyFile, {}}),
    testing_support::NamedByLabel());

// The DOS rules that Windows keeps for search patterns, on names with dots in every place.
struct DosPatternCase {
    const char* label;
    std::u16string pattern;
    std::set<std::u16string> found;
};

const std::set<std::u16string> AllNames{u"..a", u"..a.a", u".a",    u".a..a", u".a.a", u".aaa", u"a",
                                        u"a..a", u"a.a",  u"a.a.a", u"aa",    u"aaa",  u"aaaa"};

class FileSearchDosRules : public testing::TestWithParam<DosPatternCase> {};

TEST_P(FileSearchDosRules, FindWhatWindowsFinds)
{
    const TempDrive drive;
    for (const std::u16string& name : AllNames) WriteFile(drive.Host("names/" + std::string(name.begin(), name.end())));
    std::set<std::u16string> found = AsSet(Search(drive.Windows("names\\") + GetParam().pattern, faAnyFile));
    found.erase(u".");
    found.erase(u"..");
    EXPECT_EQ(found, GetParam().found);
}

INSTANTIATE_TEST_SUITE_P(
    Patterns, FileSearchDosRules,
    testing::Values(DosPatternCase{"star", u"*", AllNames}, DosPatternCase{"starDotStar", u"*.*", AllNames},
                    DosPatternCase{"starDotStarDot", u"*.*.", AllNames},
                    DosPatternCase{"threeStars", u"*.*.*", AllNames},
                    DosPatternCase{"noExtension", u"*.", {u"a", u"aa", u"aaa", u"aaaa"}},
                    DosPatternCase{"emptyExtension", u"aa*.*", {u"aa", u"aaa", u"aaaa"}},
                    DosPatternCase{"upToTwoCharacters", u"??.", {u"a", u"aa"}},
                    DosPatternCase{"oneCharacter", u"?", {u"a"}}, DosPatternCase{"upToOneAfterA", u"a?", {u"a", u"aa"}},
                    DosPatternCase{"oneCharacterBeforeA", u"?a", {u"aa"}},
                    DosPatternCase{"oneAndOne", u"?.?", {u"a", u".a", u"a.a"}},
                    DosPatternCase{"dotNames", u".*", {u"..a", u"..a.a", u".a", u".a..a", u".a.a", u".aaa"}},
                    DosPatternCase{"extensionA",
                                   u"*.a",
                                   {u"..a", u"..a.a", u".a", u".a..a", u".a.a", u"a..a", u"a.a", u"a.a.a"}},
                    DosPatternCase{"caseBlindPrefix", u"A*", {u"a", u"a..a", u"a.a", u"a.a.a", u"aa", u"aaa", u"aaaa"}}),
    testing_support::NamedByLabel());

// Whether a pattern lists "." and "..": Windows' answers, from Wine's wildcard tests that run on Windows.
struct DotEntriesCase {
    std::u16string pattern;
    bool listed;
};

void PrintTo(const DotEntriesCase& value, std::ostream* out)
{
    *out << std::string(value.pattern.begin(), value.pattern.end());
}

class FileSearchDotEntries : public testing::TestWithParam<DotEntriesCase> {};

TEST_P(FileSearchDotEntries, ComeFirstWhereThePatternTakesALoneDot)
{
    const TempDrive drive;
    for (const char* name : {"names/a", "names/aa", "names/a.a"}) WriteFile(drive.Host(name));
    const auto names = Search(drive.Windows("names\\") + GetParam().pattern, faAnyFile);
    const std::vector<std::u16string> dots{u".", u".."};
    if (GetParam().listed) {
        ASSERT_GE(names.size(), 2u);
        EXPECT_EQ(std::vector<std::u16string>(names.begin(), names.begin() + 2), dots);
    }
    EXPECT_EQ(std::count(names.begin(), names.end(), u"."), GetParam().listed ? 1 : 0);
    EXPECT_EQ(std::count(names.begin(), names.end(), u".."), GetParam().listed ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Patterns, FileSearchDotEntries,
    testing::Values(DotEntriesCase{u"*", true}, DotEntriesCase{u"*.*", true}, DotEntriesCase{u"*.", true},
                    DotEntriesCase{u"?", true}, DotEntriesCase{u"?.", true}, DotEntriesCase{u"??.", true},
                    DotEntriesCase{u"???.", true}, DotEntriesCase{u"?.??.", true}, DotEntriesCase{u".*", true},
                    DotEntriesCase{u"..*", true}, DotEntriesCase{u"*..*", true}, DotEntriesCase{u".*.", true},
                    DotEntriesCase{u"*.*.*", true}, DotEntriesCase{u"a*.", false}, DotEntriesCase{u"*.a", false},
                    DotEntriesCase{u"aa.*", false}, DotEntriesCase{u"*aa*", false}, DotEntriesCase{u"aa*.*", false}),
    [](const testing::TestParamInfo<DotEntriesCase>& item) {
        std::string label;
        for (const char16_t c : item.param.pattern) {
            label += c == u'*' ? "Star" : c == u'?' ? "Any" : c == u'.' ? "Dot" : "a";
        }
        return label;
    });

TEST(FileSearchRoot, ADrivesRootListsNoDotEntries)
{
    const TempDrive drive;
    WriteFile(drive.Host("file"));
    for (const std::u16string& pattern : {drive.Windows("*"), drive.Windows("*.*")}) {
        EXPECT_EQ(Search(pattern, faAnyFile), (std::vector<std::u16string>{u"file"}));
    }
    EXPECT_TRUE(Search(drive.Windows("?"), faAnyFile).empty()) << "a pattern that takes a lone dot";
    fs::create_directory(drive.Host("sub"));
    EXPECT_EQ(Search(drive.Windows("sub\\*"), faAnyFile), (std::vector<std::u16string>{u".", u".."}));
}

// "." and ".." of a folder reached through a link are that folder and its real parent, read as the
// folders they are: a caller that removes links must never take either for the link that led there.
TEST(FileSearchThroughALink, DotEntriesAreTheRealFoldersAndNeverReparsePoints)
{
    TAMBORELS_NEEDS_LINKS();
    const TempDrive drive;
    fs::create_directories(drive.Host("top/real/sub"));
    ASSERT_TRUE(SetFileAttributesW(drive.Windows("top\\real"), faHidden));
    testing_support::MakeFolderLink(drive.Host("top/real"), drive.Host("top/alias"));
    const struct {
        const char* searched;
        const char* itself;
        const char* parent;
    } cases[] = {
        {"top\\alias\\*.*", "top\\real", "top"},
        {"top\\alias\\sub\\*.*", "top\\real\\sub", "top\\real"},
    };
    for (const auto& search : cases) {
        FindHandle handle;
        TSearchRec entry;
        ASSERT_TRUE(FindFirst(drive.Windows(search.searched), faAnyFile, handle, entry)) << search.searched;
        EXPECT_EQ(entry.Name, u".");
        EXPECT_EQ(entry.Attr, GetFileAttributesW(drive.Windows(search.itself))) << search.searched;
        ASSERT_TRUE(FindNext(handle, entry)) << search.searched;
        EXPECT_EQ(entry.Name, u"..");
        EXPECT_EQ(entry.Attr, GetFileAttributesW(drive.Windows(search.parent))) << search.searched;
        EXPECT_EQ(entry.Attr & faReparsePoint, 0u) << search.searched;
    }
}

TEST_F(FileSearch, FolderSearchPassesOverFilesAndKeepsEveryFolderTheMaskTakes)
{
    EXPECT_EQ(AsSet(Search(drive.Windows("pack\\*.*"), faDirectory, FindFirstFolders)),
              Found({u".", u"..", u"designs", u"dirLink"}));
    EXPECT_EQ(AsSet(Search(drive.Windows("pack\\*"), faAnyFile, FindFirstFolders)),
              Found({u".", u"..", u"designs", u"hiddenDir", u"dirLink"}));
    EXPECT_EQ(AsSet(Search(drive.Windows("pack\\d*"), faDirectory, FindFirstFolders)), Found({u"designs", u"dirLink"}));
}

TEST_F(FileSearch, ReportsAttributesOfEachEntry)
{
    FindHandle handle;
    TSearchRec entry;
    ASSERT_TRUE(FindFirst(drive.Windows("pack\\secret.jpg"), faAnyFile, handle, entry));
    EXPECT_EQ(testing_support::BesideArchive(entry.Attr), faHidden);
    if (testing_support::LinksAvailable()) {
        ASSERT_TRUE(FindFirst(drive.Windows("pack\\dirLink"), faAnyFile, handle, entry));
        EXPECT_EQ(entry.Attr, faReparsePoint | faDirectory);
    }
}

// A file's size comes with its entry, by a search and by an exact look-up alike; a folder and a link have none.
TEST_F(FileSearch, ReportsTheSizeOfEachFile)
{
    WriteFile(drive.Host("pack/sized.jpg"), std::string(70000, 'x'));
    std::map<std::u16string, std::uint64_t> sizes;
    FindHandle handle;
    TSearchRec entry;
    for (bool found = FindFirst(drive.Windows("pack\\*"), faAnyFile, handle, entry); found; found = FindNext(handle, entry)) {
        sizes[entry.Name] = entry.Size;
    }
    EXPECT_EQ(sizes.at(u"sized.jpg"), 70000u);
    EXPECT_EQ(sizes.at(u"designs"), 0u);
    if (testing_support::LinksAvailable()) {
        EXPECT_EQ(sizes.at(u"dirLink"), 0u);
    }
    ASSERT_TRUE(FindFirst(drive.Windows("pack\\sized.jpg"), faAnyFile, handle, entry));
    EXPECT_EQ(entry.Size, 70000u);
    ASSERT_TRUE(FindFirst(drive.Windows("pack\\designs"), faAnyFile, handle, entry));
    EXPECT_EQ(entry.Size, 0u);
}

TEST_F(FileSearch, FailsCleanlyOnBadPatterns)
{
    for (const std::u16string& pattern :
         {drive.Windows("missing\\*.*"), drive.Windows("pack\\"), drive.Windows("pack\\a.jpg\\*.*"),
          drive.Windows("pa*\\a.jpg"), std::u16string(), std::u16string(u"\\"),
          std::u16string(u"\\\\srv\\share\\*.*")}) {
        EXPECT_TRUE(Search(pattern, faAnyFile).empty());
    }
}

}  // namespace
