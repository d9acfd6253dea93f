// PackMembersCheck: names Windows would take for one, paths that come twice, links and the archive's own copy are refused, on every host.
#include "PackMembers.h"

#include "win32/CodePage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using archives::Member;
using archives::MemberKind;

const WideString Designs = u"mx5300alfa/services/tamborels/designs/";
const std::string DesignsText = "mx5300alfa/services/tamborels/designs/";

Member FileMember(const WideString& path) { return {path, MemberKind::File, 1, {}}; }
Member FolderMember(const WideString& path) { return {path, MemberKind::Folder, 0, {}}; }
Member LinkMember(const WideString& path) { return {path, MemberKind::SymbolicLink, 0, {}}; }
Member HardLinkMember(const WideString& path, const WideString& target)
{
    return {path, MemberKind::HardLink, 0, target};
}

const WideString Unpacking = u"D:\\Mervadex\\Library\\Tamborels\\.tamborels-unpacking\\";

// The problem of a pack of `members`, the archive pack.tar, in the library layout.
std::string ProblemOf(const std::vector<Member>& members)
{
    PackMembersCheck check(Unpacking, u"mx5300alfa\\services\\tamborels\\designs\\", u"pack.tar");
    for (const Member& member : members) {
        if (!check.Add(member)) break;
    }
    return check.Problem();
}

TEST(PackMembers, NamesThatDifferOnlyInCaseAreRefusedInEveryScript)
{
    const struct {
        const char* label;
        WideString one, other;
        // The names the refusal holds against each other; none where the pack installs.
        WideString twin, known;
    } cases[] = {
        {"basic Latin", u"rose.jpg", u"ROSE.jpg", u"ROSE.jpg", u"rose.jpg"},
        {"Greek with tonos", u"ά.jpg", u"Ά.jpg", u"Ά.jpg", u"ά.jpg"},
        {"Ukrainian ghe with upturn", u"ґанок.jpg", u"Ґанок.jpg", u"Ґанок.jpg", u"ґанок.jpg"},
        {"fullwidth Latin", u"ａ.jpg", u"Ａ.jpg", u"Ａ.jpg", u"ａ.jpg"},
        {"Vietnamese dot below", u"hạ long.jpg", u"HẠ LONG.jpg", u"HẠ LONG.jpg", u"hạ long.jpg"},
        {"Greek folders", u"Άλμπουμ/one.jpg", u"άλμπουμ/other.jpg", u"άλμπουμ", u"Άλμπουμ"},
        {"Armenian", u"ա.jpg", u"Ա.jpg", u"Ա.jpg", u"ա.jpg"},
        {"Latin with caron", u"ǎ.jpg", u"Ǎ.jpg", u"Ǎ.jpg", u"ǎ.jpg"},
        {"sharp s and capital sharp s", u"ß.jpg", u"ẞ.jpg", u"", u""},
        {"Deseret beyond the BMP", u"\U00010428.jpg", u"\U00010400.jpg", u"", u""},
    };
    for (const auto& c : cases) {
        const std::string expected =
            c.twin.empty() ? std::string()
                           : "its member " + win32::WideToAnsi(Designs + c.other) + " holds " +
                                 win32::WideToAnsi(c.twin) + " where another holds " + win32::WideToAnsi(c.known) +
                                 ": Windows takes names that differ only in case for one";
        EXPECT_EQ(ProblemOf({FileMember(Designs + c.one), FileMember(Designs + c.other)}), expected) << c.label;
    }
}

// A hard link installs only where it names a file that tar has made before it, as the archive
// spells that file's path: a chain of hard links ends at one. A symbolic link installs nowhere.
TEST(PackMembers, OnlyHardLinksToEarlierFilesOfTheArchiveAreContent)
{
    const std::string noFile =
        ", which is no file before it in the archive: a hard link may name only a file that "
        "comes before it";
    const struct {
        const char* label;
        std::vector<Member> members;
        std::string problem;  // empty where the pack installs
    } cases[] = {
        {"a hard link to an earlier file",
         {FileMember(Designs + u"rose.jpg"), HardLinkMember(Designs + u"copy.jpg", Designs + u"rose.jpg")},
         ""},
        {"a chain of hard links",
         {FileMember(Designs + u"rose.jpg"), HardLinkMember(Designs + u"one.jpg", Designs + u"rose.jpg"),
          HardLinkMember(Designs + u"two.jpg", Designs + u"one.jpg")},
         ""},
        {"a target spelt from ./",
         {FileMember(Designs + u"rose.jpg"), HardLinkMember(Designs + u"copy.jpg", u"./" + Designs + u"rose.jpg")},
         ""},
        {"a hard link to a folder",
         {FolderMember(Designs + u"shapes/"), HardLinkMember(Designs + u"copy.jpg", Designs + u"shapes")},
         "its member " + DesignsText + "copy.jpg is a hard link to " + DesignsText + "shapes" + noFile},
        {"a hard link to a folder that a path makes",
         {FileMember(Designs + u"shapes/leaf.jpg"), HardLinkMember(Designs + u"copy.jpg", Designs + u"shapes")},
         "its member " + DesignsText + "copy.jpg is a hard link to " + DesignsText + "shapes" + noFile},
        {"a hard link to a later file",
         {HardLinkMember(Designs + u"copy.jpg", Designs + u"rose.jpg"), FileMember(Designs + u"rose.jpg")},
         "its member " + DesignsText + "copy.jpg is a hard link to " + DesignsText + "rose.jpg" + noFile},
        {"a hard link to itself",
         {HardLinkMember(Designs + u"copy.jpg", Designs + u"copy.jpg")},
         "its member " + DesignsText + "copy.jpg is a hard link to " + DesignsText + "copy.jpg" + noFile},
        {"a hard link to the archive's own copy",
         {HardLinkMember(Designs + u"copy.jpg", u"pack.tar")},
         "its member " + DesignsText + "copy.jpg is a hard link to pack.tar" + noFile},
        {"a hard link to a file in another case",
         {FileMember(Designs + u"rose.jpg"), HardLinkMember(Designs + u"copy.jpg", Designs + u"Rose.jpg")},
         "its member " + DesignsText + "copy.jpg is a hard link to " + DesignsText + "Rose.jpg" + noFile},
        {"a hard link to an absolute path",
         {FileMember(Designs + u"rose.jpg"), HardLinkMember(Designs + u"copy.jpg", u"/" + Designs + u"rose.jpg")},
         "its member " + DesignsText + "copy.jpg is a hard link to /" + DesignsText + "rose.jpg" + noFile},
        {"a hard link out of the folder",
         {FileMember(Designs + u"rose.jpg"), HardLinkMember(Designs + u"copy.jpg", u"../Outside/victim.txt")},
         "its member " + DesignsText + "copy.jpg is a hard link to ../Outside/victim.txt" + noFile},
        {"a symbolic link",
         {FileMember(Designs + u"rose.jpg"), LinkMember(Designs + u"link.jpg")},
         "its member " + DesignsText +
             "link.jpg is a symbolic link, which a pack cannot hold: tar on Windows needs a "
             "privilege to make one, and a link could lead the content outside its folder"},
    };
    for (const auto& c : cases) EXPECT_EQ(ProblemOf(c.members), c.problem) << c.label;
}

// tar would replace a file that comes twice, or fail where a file and a folder meet; a folder may
// come again as a folder.
TEST(PackMembers, APathComesOnceButAFoldersAgainAsAFolder)
{
    const std::string twice = " comes twice in the archive";
    const std::string replaced = ": tar would replace the one with the other, or fail";
    const struct {
        const char* label;
        std::vector<Member> members;
        std::string problem;  // empty where the pack installs
    } cases[] = {
        {"a folder twice, and after a path that makes it",
         {FileMember(Designs + u"shapes/leaf.jpg"), FolderMember(Designs + u"shapes/"),
          FolderMember(u"./" + Designs + u"shapes")},
         ""},
        {"a file twice",
         {FileMember(Designs + u"rose.jpg"), FileMember(Designs + u"rose.jpg")},
         "its member " + DesignsText + "rose.jpg" + twice + replaced},
        {"a file twice, once from ./",
         {FileMember(Designs + u"rose.jpg"), FileMember(u"./" + Designs + u"rose.jpg")},
         "its member ./" + DesignsText + "rose.jpg" + twice + replaced},
        {"a file after a hard link of its name",
         {FileMember(Designs + u"rose.jpg"), HardLinkMember(Designs + u"copy.jpg", Designs + u"rose.jpg"),
          FileMember(Designs + u"copy.jpg")},
         "its member " + DesignsText + "copy.jpg" + twice + replaced},
        {"a folder after a file of its name",
         {FileMember(Designs + u"shapes"), FolderMember(Designs + u"shapes/")},
         "its member " + DesignsText + "shapes/" + twice + replaced},
        {"a file where a path made a folder",
         {FileMember(Designs + u"shapes/leaf.jpg"), FileMember(Designs + u"shapes")},
         "its member " + DesignsText + "shapes" + twice + ", as a folder before" + replaced},
        {"a path below a file",
         {FileMember(Designs + u"shapes"), FileMember(Designs + u"shapes/leaf.jpg")},
         "its member " + DesignsText + "shapes/leaf.jpg lies below " + DesignsText +
             "shapes, which the archive holds as no folder: tar would fail there"},
    };
    for (const auto& c : cases) EXPECT_EQ(ProblemOf(c.members), c.problem) << c.label;
}

// The archive's copy lies in tar's working folder beside what it unpacks: a member whose first name
// is the copy's, in any case, would write over the archive tar is reading, or make a folder of it.
TEST(PackMembers, NoMemberLandsOnTheArchivesOwnCopy)
{
    const std::string lands = ", which lies beside the members where tar unpacks them";
    const struct {
        const char* label;
        Member member;
        std::string problem;  // empty where the pack installs
    } cases[] = {
        {"the copy's name", FileMember(u"pack.tar"),
         "its member pack.tar would land on the archive's own copy, pack.tar" + lands},
        {"in capitals", FileMember(u"./PACK.TAR"),
         "its member ./PACK.TAR would land on the archive's own copy, PACK.TAR" + lands},
        {"a folder of its name", FileMember(u"Pack.tar/rose.jpg"),
         "its member Pack.tar/rose.jpg would land on the archive's own copy, Pack.tar" + lands},
        {"the name deeper down", FileMember(Designs + u"pack.tar"), ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ProblemOf({FileMember(Designs + u"rose.jpg"), c.member}), c.problem) << c.label;
    }
}

// A path in the designs folder of `length` characters, made of folders of 200 and a last name of
// no more than 255.
WideString DesignOfLength(std::size_t length)
{
    WideString path = Designs;
    while (length - path.size() > 255) path += WideString(200, u'n') + u"/";
    return path + WideString(length - path.size(), u'n');
}

// Windows reaches a path through "\\?\" up to 32767 characters with the NUL that ends it: a member
// whose path in the unpacking folder fills that exactly installs; one a character longer does not.
TEST(PackMembers, APathFitsUpToTheLongestThatWindowsReaches)
{
    const std::size_t longest = 32767 - 4 - 1 - Unpacking.size();
    const WideString fits = DesignOfLength(longest);
    const WideString tooLong = DesignOfLength(longest + 1);
    ASSERT_EQ(fits.size(), longest);
    ASSERT_EQ(tooLong.size(), longest + 1);

    EXPECT_EQ(ProblemOf({FileMember(fits)}), "");
    EXPECT_EQ(ProblemOf({FileMember(tooLong)}),
              "its member " + win32::WideToAnsi(tooLong) + " makes a path longer than Windows can reach");
}

}  // namespace
