// Windows paths to host paths and back, with the drive variables of a temporary drive.
#include "win32/DriveMapping.h"
#include "ParamLabel.h"

#include "DriveSeam.h"
#include "TempDrive.h"
#include "win32/CodePage.h"

#include <gtest/gtest.h>


namespace {

using testing_support::PrintTo;

using win32::HostPathToWindows;
using win32::WindowsPathToHost;

// D: at a folder named with a final "/"; Q: and Z: at their defaults.
class DriveMapping : public testing::Test {
protected:
    testing_support::DriveSeam d_{'D', "/srv/pack-drive/"};
    testing_support::DriveSeam q_{'Q', std::nullopt};
    testing_support::DriveSeam z_{'Z', std::nullopt};
};

struct Mapping {
    const char* label;
    std::u16string windows;
    std::optional<std::string> host;
};

class WindowsToHost : public DriveMapping, public testing::WithParamInterface<Mapping> {};

TEST_P(WindowsToHost, MapsAsWin32ResolvesIt) { EXPECT_EQ(WindowsPathToHost(GetParam().windows), GetParam().host); }

INSTANTIATE_TEST_SUITE_P(
    Paths, WindowsToHost,
    testing::Values(
        Mapping{"driveRoot", u"D:\\", "/srv/pack-drive"}, Mapping{"driveAlone", u"D:", "/srv/pack-drive"},
        Mapping{"lowerCaseLetter", u"d:\\Photo\\x.jpg", "/srv/pack-drive/Photo/x.jpg"},
        Mapping{"trailingBackslashKept", u"D:\\Mervadex\\Library\\", "/srv/pack-drive/Mervadex/Library/"},
        Mapping{"slashesAccepted", u"D:/a/b", "/srv/pack-drive/a/b"},
        Mapping{"doubledDelimiters", u"D:\\a\\\\b", "/srv/pack-drive/a/b"},
        Mapping{"dotsResolvedInText", u"D:\\a\\.\\b\\..\\c", "/srv/pack-drive/a/c"},
        Mapping{"neverAboveTheRoot", u"D:\\..\\..\\etc\\passwd", "/srv/pack-drive/etc/passwd"},
        Mapping{"unsetLetterUnderMnt", u"Q:\\x", "/mnt/q/x"}, Mapping{"driveZIsTheRoot", u"Z:\\etc", "/etc"},
        Mapping{"hostPathAsTyped", u"/tmp/a\\b", "/tmp/a/b"},
        Mapping{"hostPathKeepsColons", u"/tmp/a:b", "/tmp/a:b"},
        Mapping{"unicodeName", u"D:\\Pl\u00E0nol", "/srv/pack-drive/Pl\xC3\xA0nol"},
        Mapping{"escapedByte", u"D:\\caf\xDCE9", "/srv/pack-drive/caf\xE9"},
        Mapping{"carriedForbiddenCharacter", u"D:\\a\uF03Ab\uF02A", "/srv/pack-drive/a:b*"},
        Mapping{"empty", u"", std::nullopt}, Mapping{"unc", u"\\\\server\\share\\x", std::nullopt},
        Mapping{"quoteInName", u"D:\\a\"b", std::nullopt}, Mapping{"newlineInName", u"D:\\a\nb", std::nullopt},
        Mapping{"wildcardInName", u"D:\\a*", std::nullopt}, Mapping{"colonInName", u"D:\\a:b", std::nullopt},
        Mapping{"loneSurrogate", u"D:\\a\xD800", std::nullopt},
        Mapping{"nulInName", std::u16string(u"D:\\a\0b", 6), std::nullopt}),
    testing_support::NamedByLabel());

TEST_F(DriveMapping, RelativePathsAndRootedPathsFollowTheCurrentFolder)
{
    testing_support::TempDrive drive('T');
    std::filesystem::create_directories(drive.Host("work/sub"));
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(drive.Host("work"));
    EXPECT_EQ(WindowsPathToHost(u"sub\\x"), (drive.Root() / "work/sub/x").string());
    EXPECT_EQ(WindowsPathToHost(u"..\\..\\..\\y"), (drive.Root() / "y").string());
    EXPECT_EQ(WindowsPathToHost(u"\\top"), (drive.Root() / "top").string());
    std::filesystem::current_path(previous);
}

struct Reverse {
    const char* label;
    std::string host;
    std::u16string windows;
};

class HostToWindows : public DriveMapping, public testing::WithParamInterface<Reverse> {};

TEST_P(HostToWindows, UsesTheLongestDriveRoot) { EXPECT_EQ(HostPathToWindows(GetParam().host), GetParam().windows); }

INSTANTIATE_TEST_SUITE_P(
    Paths, HostToWindows,
    testing::Values(Reverse{"underDriveD", "/srv/pack-drive/setup/tamborels-setup", u"D:\\setup\\tamborels-setup"},
                    Reverse{"driveRootItself", "/srv/pack-drive", u"D:\\"},
                    Reverse{"similarPrefixIsNoRoot", "/srv/pack-drive2/x", u"Z:\\srv\\pack-drive2\\x"},
                    Reverse{"elsewhereOnZ", "/usr/bin/tar", u"Z:\\usr\\bin\\tar"},
                    Reverse{"mntLetter", "/mnt/q/data", u"Q:\\data"}, Reverse{"root", "/", u"Z:\\"},
                    Reverse{"dotsResolved", "/srv/pack-drive/a/../b", u"D:\\b"},
                    Reverse{"forbiddenCharactersCarried", "/srv/pack-drive/a:b\\c", u"D:\\a\uF03Ab\uF05Cc"},
                    Reverse{"undecodableByteEscaped", "/srv/pack-drive/caf\xE9", u"D:\\caf\xDCE9"}),
    testing_support::NamedByLabel());

TEST_F(DriveMapping, EveryHostNameComesBackToItself)
{
    for (const std::string name : {"plain", "a:b", "q?*\"<>|", "line\nbreak", "back\\slash", "caf\xE9", "\xFF\xFE",
                                   "\xEF\x80\x81"}) {
        const std::string host = "/srv/pack-drive/" + name;
        EXPECT_EQ(WindowsPathToHost(HostPathToWindows(host)), host) << name;
    }
}

// With Z: at a folder of its own, a host path has a Windows form only where a drive's folder holds
// it, and that form always leads back to the path: generated over the roots and the names around them.
TEST_F(DriveMapping, AHostPathHasAWindowsFormOnlyWhereOneLeadsBackToIt)
{
    const testing_support::DriveSeam z{'Z', "/srv/zeta"};
    const testing_support::DriveSeam e{'E', "/srv/pack-drive/inner"};
    const std::string roots[] = {"/srv/pack-drive", "/srv/zeta", "/srv/pack-drive/inner", "/srv", "/", "/srv/pack",
                                 "/srv/zeta-other", "/mnt/q", "/mnt", "/tmp"};
    const std::string tails[] = {"", "/a", "/a/b.txt", "/../zeta/x", "/./c", "/inner/d", "/caf\xE9"};
    for (const std::string& root : roots) {
        for (const std::string& tail : tails) {
            const std::string host = root + tail;
            const auto windows = win32::WindowsPathNaming(host);
            const auto back = windows ? WindowsPathToHost(*windows) : std::nullopt;
            const bool held = [&] {
                const std::string normal = std::filesystem::path(host).lexically_normal().generic_string();
                for (char letter = 'A'; letter <= 'Z'; ++letter) {
                    const std::string folder = win32::DriveRoot(letter);
                    if (normal == folder || normal.starts_with(folder + "/")) return true;
                }
                return false;
            }();
            EXPECT_EQ(windows.has_value(), held) << host;
            if (windows) {
                EXPECT_EQ(std::filesystem::path(*back).lexically_normal(), std::filesystem::path(host).lexically_normal())
                    << host;
            }
        }
    }
}

TEST_F(DriveMapping, PathsLongerThanTheHostAllowsFailLikeMissingFiles)
{
    testing_support::TempDrive drive('T');
    const std::u16string longName(5000, u'a');
    const auto host = WindowsPathToHost(drive.Windows() + longName);
    ASSERT_TRUE(host.has_value());
    EXPECT_NE(::access(host->c_str(), F_OK), 0);
}

}  // namespace
