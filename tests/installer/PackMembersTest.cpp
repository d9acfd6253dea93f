// PackMembersCheck: the members whose names Windows would take for one are refused, on every host.
#include "PackMembers.h"

#include "win32/CodePage.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const WideString Designs = u"mx5300alfa/services/tamborels/designs/";

archives::Member FileMember(const WideString& path) { return {Designs + path, archives::MemberKind::File, 1, {}}; }

// The problem of a pack of two files, `one` and `other`, below the designs folder.
std::string ProblemOfTwo(const WideString& one, const WideString& other)
{
    PackMembersCheck check(u"D:\\Mervadex\\Library\\Tamborels\\.tamborels-unpacking\\",
                           u"mx5300alfa\\services\\tamborels\\designs\\");
    check.Add(FileMember(one));
    check.Add(FileMember(other));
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
        EXPECT_EQ(ProblemOfTwo(c.one, c.other), expected) << c.label;
    }
}

}  // namespace
