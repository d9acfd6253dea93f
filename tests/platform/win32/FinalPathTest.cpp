// The file a path really names: Windows' spelling rules for the last name, streams of a file, links followed, as many as Linux follows.
#include "win32/FinalPath.h"
#include "win32/LastError.h"

#include "Links.h"
#include "TempDrive.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace win32;
using testing_support::TempDrive;
using testing_support::WriteFile;

// Checks two ways of settling what a path names. GetFullPathNameW is compared with a table of
// spellings on an empty drive, so its answers come from the text alone. FinalPathOf is tested on
// real files and links: it has to bring streams, odd spellings and links to one common path, also
// when the last name does not exist yet.
struct Spelling {
    const char* typed;
    const char* opened;
};

// As Windows opens a name: what the test compares on both hosts, so that the Linux program decides
// as the Windows one.
const Spelling FullPaths[] = {
    {"a\\cover.jpg.", "a\\cover.jpg"},
    {"a\\cover.jpg ", "a\\cover.jpg"},
    {"a\\cover.jpg. .", "a\\cover.jpg"},
    {"a\\cover.jpg...", "a\\cover.jpg"},
    {"a\\.\\b\\..\\cover.jpg", "a\\cover.jpg"},
    {"a\\b\\..", "a"},
    {"a\\b\\.", "a\\b"},
    {"a\\b.\\", "a\\b\\"},
    {"a\\b.\\cover.jpg", "a\\b\\cover.jpg"},
    {"a\\b..\\cover.jpg", "a\\b.\\cover.jpg"},
    {"a\\b \\cover.jpg", "a\\b \\cover.jpg"},
};

// Dots and blanks at the end of the last name all go, so "cover.jpg. ." becomes "cover.jpg". A
// folder in the middle loses just one closing dot, so "b..\" becomes "b.\", and it keeps a closing
// blank. A backslash at the end of the path stays.
TEST(FullPathName, DropsTheDotsAndBlanksThatEndTheLastNameAndResolvesDotsInTheText)
{
    const TempDrive drive;
    for (const Spelling& spelling : FullPaths) {
        EXPECT_EQ(GetFullPathNameW(drive.Windows(spelling.typed)), drive.Windows(spelling.opened)) << spelling.typed;
    }
}

TEST(FinalPath, AStreamOfAFileIsTheFileItself)
{
    const TempDrive drive;
    WriteFile(drive.Host("a/cover.jpg"));
    // The plain spelling's result serves as the yardstick, so the test need not know where the
    // drive lies on the host.
    const auto file = FinalPathOf(drive.Windows("a\\cover.jpg"));
    ASSERT_TRUE(file.has_value());
    // In the third spelling the dot and blank stand before the stream suffix, so they can be
    // dropped only once that suffix is split off. The folder "x" in the last one is never made, so
    // ".." must be resolved in the text.
    for (const char* stream : {"a\\cover.jpg::$DATA", "a\\cover.jpg:notes", "a\\cover.jpg. ::$DATA", "a\\x\\..\\cover.jpg."}) {
        EXPECT_EQ(FinalPathOf(drive.Windows(stream)), file) << stream;
    }
    const auto missing = FinalPathOf(drive.Windows("a\\new.log"));
    ASSERT_TRUE(missing.has_value()) << "a name that does not exist yet has a final path too";
    // Eight is the length of "\new.log". Only the end is compared, as the front depends on the
    // drive's place on the host.
    EXPECT_EQ(missing->substr(missing->size() - 8), u"\\new.log");
}

TEST(FinalPath, FollowsEveryLinkAndOneThatLeadsNowhereYet)
{
    TAMBORELS_NEEDS_LINKS();
    const TempDrive drive;
    WriteFile(drive.Host("target/Masks/m.png"));
    std::filesystem::create_directory(drive.Host("logs"));
    testing_support::MakeLink(drive.Host("target/Masks/m.png"), drive.Host("logs/first.log"));
    testing_support::MakeLink(drive.Host("logs/first.log"), drive.Host("logs/second.log"));
    testing_support::MakeFolderLink(drive.Host("target"), drive.Host("logs/to-target"));
    testing_support::MakeLink(drive.Host("target/Masks"), drive.Host("logs/masks-to-be"));
    // The links are made while their targets exist, and the rename then takes "target\Masks" away.
    // From here "masks-to-be" leads to a missing name, and the chain from "second.log" ends at a
    // file in a missing folder.
    std::filesystem::rename(drive.Host("target/Masks"), drive.Host("target/Masks-old"));

    const auto masks = FinalPathOf(drive.Windows("target\\Masks"));
    ASSERT_TRUE(masks.has_value());
    EXPECT_EQ(FinalPathOf(drive.Windows("logs\\masks-to-be")), masks) << "a link to a name that is not there yet";
    // Here the link is in the middle of the path and works, and the missing name follows it.
    EXPECT_EQ(FinalPathOf(drive.Windows("logs\\to-target\\Masks")), masks);
    EXPECT_EQ(FinalPathOf(drive.Windows("logs\\second.log")), FinalPathOf(drive.Windows("target\\Masks\\m.png")))
        << "a chain of two links";
}

// A log named through a chain of links that ends at a name not there yet: as many links as Linux
// follows in one path are followed to that name; one more, and the path cannot be followed at all,
// never judged by a link on the way.
TEST(FinalPath, FollowsAsManyLinksAsLinuxAndRefusesOneMore)
{
    TAMBORELS_NEEDS_LINKS();
    const TempDrive drive;
    for (const int links : {40, 41}) {
        SCOPED_TRACE(std::to_string(links) + " links");
        const std::string folder = "chain" + std::to_string(links);
        std::filesystem::create_directory(drive.Host(folder));
        for (int i = 0; i < links; ++i) {
            const std::string onward = i + 1 < links ? "link" + std::to_string(i + 1) : "new.log";
            testing_support::MakeLink(drive.Host(folder + "/" + onward), drive.Host(folder + "/link" + std::to_string(i)));
        }
        const auto log = FinalPathOf(drive.Windows(folder + "\\link0"));
        if (links == 40) {
            EXPECT_EQ(log, FinalPathOf(drive.Windows(folder + "\\new.log")));
        } else {
            EXPECT_FALSE(log.has_value());
            EXPECT_EQ(GetLastError(), ErrorCantResolveFilename);
        }
    }
}

}  // namespace
