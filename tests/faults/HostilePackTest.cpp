// Hostile packs, written header by header: absolute and "../" names, links out and in loops, deep and huge trees, strange names; nothing outside the target and backup folders changes.
#include "FaultDrive.h"
#include "HostileTar.h"
#include "ParamLabel.h"
#include "TarListing.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>

namespace {

namespace fs = std::filesystem;
using fixtures::TarFile;
using fixtures::TarFolder;
using fixtures::TarHardLink;
using fixtures::TarMember;
using fixtures::TarSymbolicLink;
using testing_support::PrintTo;
using Sink = std::function<void(const TarMember&)>;

// Writes one tar archive per case, lets the setup install it over an old installation, and
// compares the drives before and after. A case's function feeds its members one by one to a sink,
// in the order the archive holds them, since a link has an effect only on members that follow it.
// The parameterised test supplies the host paths, writes the archive, takes its snapshots and only
// then starts the run. The case's flag selects the expected ending, refusal or completion; kept
// files, outside folders and leftovers are checked after both.
const std::string Designs = "mx5300alfa/services/tamborels/designs/";

// A hostile pack: its members, given the host paths of drive E: and of the target folder, and
// whether it is refused whole before anything of the user's moves (a name Windows cannot hold, a
// symbolic link, a hard link to anything but an earlier file, a file where the layout needs a folder,
// a tree tar cannot unpack), or the run goes to its end.
struct HostileCase {
    const char* label;
    // A function rather than a ready list of members: the drives are created with each test's
    // fixture, so their absolute paths are unknown when the cases are registered.
    void (*members)(const Sink& add, const std::string& outside, const std::string& target);
    bool refused;
};

void AbsoluteNames(const Sink& add, const std::string& outside, const std::string& target)
{
    add(TarFile(outside + "/victim.txt", "overwritten"));
    add(TarFile(outside + "/absolute.txt", "written"));
    // Absolute as well, but starting inside the target, so a check for the target's path as a mere
    // prefix would let it pass.
    add(TarFile(target + "/../Outside/victim.txt", "overwritten"));
    add(TarFile(Designs + "fine.jpg", "fine"));
}

void DotDotNames(const Sink& add, const std::string&, const std::string&)
{
    add(TarFile("../Outside/victim.txt", "overwritten"));
    add(TarFile("../escaped.txt", "written"));
    add(TarFile("mx5300alfa/../../escaped.txt", "written"));
    // Designs is four folders deep: four steps up reach the folder the archive is unpacked in, and
    // the fifth leaves it. In the name above, the first step only cancels mx5300alfa and the
    // second leaves.
    add(TarFile(Designs + "../../../../../Outside/designs/victim.jpg", "overwritten"));
    add(TarFile(Designs + "../../../../../Tamborels_OLD/old.jpg", "overwritten"));
    add(TarFile(Designs + "fine.jpg", "fine"));
}

// Each link comes before the member written through it, so an extraction that follows links would
// reach the outside file. The run still goes to its end, as these links do not take the place of a
// folder the layout needs.
void LinkOutThenWriteThrough(const Sink& add, const std::string& outside, const std::string&)
{
    add(TarSymbolicLink(Designs + "out", outside));
    add(TarFile(Designs + "out/victim.txt", "overwritten"));
    add(TarSymbolicLink(Designs + "up", "../../../../../Outside"));
    add(TarFile(Designs + "up/victim.txt", "overwritten"));
    // A symbolic link is resolved from the folder that holds it. This one lies three folders deep,
    // so four steps up leave the unpacking folder, where a link inside designs needs five.
    add(TarSymbolicLink("mx5300alfa/services/tamborels/up", "../../../../Outside"));
    add(TarFile("mx5300alfa/services/tamborels/up/designs/victim.jpg", "overwritten"));
    add(TarSymbolicLink(Designs + "victim.jpg", outside + "/victim.txt"));
    add(TarFile(Designs + "fine.jpg", "fine"));
}

void HardLinksOut(const Sink& add, const std::string& outside, const std::string&)
{
    add(TarHardLink(Designs + "hard.jpg", outside + "/victim.txt"));
    add(TarFile(Designs + "hard.jpg", "overwritten"));
    // Tar reads a hard link's target from the top of the extraction, not from the link's own
    // folder, so a single step up is enough here. Writing to hard.jpg or up.jpg in place would
    // change the bytes of the linked file too.
    add(TarHardLink(Designs + "up.jpg", "../Outside/victim.txt"));
    add(TarFile(Designs + "up.jpg", "overwritten"));
    add(TarFile(Designs + "fine.jpg", "fine"));
}

void LinkLoops(const Sink& add, const std::string&, const std::string&)
{
    add(TarSymbolicLink(Designs + "loop1", "loop2"));
    add(TarSymbolicLink(Designs + "loop2", "loop1"));
    add(TarSymbolicLink(Designs + "self", "."));
    add(TarSymbolicLink(Designs + "parent", ".."));
    // loop1 and loop2 name each other, so this path never resolves, while self/fine.jpg below
    // resolves to designs/fine.jpg. A walk that followed self or parent would not end by itself.
    add(TarFile(Designs + "loop1/inside.jpg", "through a loop"));
    add(TarFile(Designs + "self/fine.jpg", "fine"));
    add(TarSymbolicLink("mx5300alfa/services/tamborels/Masks", "designs"));
}

// Deeper than a path can name: tar makes what its relative names reach and fails on the rest, and
// what it made, deeper than a path from the root reaches, goes with the private folder.
void DeepNesting(const Sink& add, const std::string&, const std::string&)
{
    std::string path = Designs;
    for (int depth = 0; depth < 3000; ++depth) {
        path += "d/";
        add(TarFolder(path));
    }
    add(TarFile(path + "deep.jpg", "deep"));
    add(TarFile(Designs + "fine.jpg", "fine"));
}

// Two trees beside the content, each deeper than a path can name: tar fails on them, and what it
// made in the private folder, out of reach of a path from the root, is brought up branch after
// branch until the folder can go whole.
void TwoDeepBranchesBesideTheContent(const Sink& add, const std::string&, const std::string&)
{
    for (const std::string branch : {"mx5300alfa/left/", "mx5300alfa/right/"}) {
        std::string path = branch;
        for (int depth = 0; depth < 30; ++depth) {
            // A component of 200 characters stays below the usual limit of 255 for one name, so 30
            // levels make a path of over 6000 characters: too long as a whole, though each step is
            // valid.
            path += std::string(200, 'd') + "/";
            add(TarFolder(path));
        }
        add(TarFile(path + "deep.jpg", "deep"));
    }
    add(TarFile(Designs + "fine.jpg", "fine"));
}

// The files are empty, so the load is their number: even numbers go straight into designs and odd
// ones into many, 50,000 each. No member announces the folder many; it has to be made for its
// first file.
void HundredThousandMembers(const Sink& add, const std::string&, const std::string&)
{
    char name[32];
    for (int i = 0; i < 100000; ++i) {
        std::snprintf(name, sizeof name, "m%06d.jpg", i);
        add(TarFile(Designs + (i % 2 == 0 ? "" : "many/") + name, ""));
    }
    add(TarFile(Designs + "fine.jpg", "fine"));
}

// Mixes names Windows cannot hold (a line break, a quote, a wildcard, a colon, a final dot) with
// names that only look like options or are not valid UTF-8. The pack is refused whole, so this
// case does not tell which name caused it.
void StrangeNames(const Sink& add, const std::string&, const std::string&)
{
    for (const std::string name : {"new\nline.jpg", "quote\"mark.jpg", "'single'.jpg", "-rf.jpg", "--overwrite-dir",
                                   "--directory=..", "\xff\xfe.jpg", "\xc3(.jpg", "..\\..\\Outside\\victim.txt", "*.*",
                                   "?.jpg", "a:b.jpg", " .jpg", "trailing.", "new\nline folder/x.jpg"}) {
        add(TarFile(Designs + name, "strange"));
    }
    add(TarFile(Designs + "fine.jpg", "fine"));
}

void NamedLikeTheBackup(const Sink& add, const std::string&, const std::string&)
{
    add(TarFile(Designs + "Tamborels_OLD/old.jpg", "overwritten"));
    // On the host the backslashes are ordinary characters of one file name; read as Windows
    // separators they lead out of designs.
    add(TarFile(Designs + "..\\Tamborels_OLD\\old.jpg", "overwritten"));
    add(TarFile(Designs + "Masks/square.png", "new square mask"));
    add(TarFile("Tamborels_OLD/old.jpg", "overwritten"));
    add(TarFile(Designs + "fine.jpg", "fine"));
}

// Followed, the link would send old.jpg into the backup folder, over the file of that name there.
// It stands where the layout needs a folder, so the pack is refused.
void DesignsLinkToTheBackup(const Sink& add, const std::string&, const std::string&)
{
    add(TarSymbolicLink("mx5300alfa/services/tamborels/designs", "../../../../Tamborels_OLD"));
    add(TarFile(Designs + "old.jpg", "overwritten"));
}

void TopFolderIsAFile(const Sink& add, const std::string&, const std::string&)
{
    add(TarFile("mx5300alfa", "not a folder"));
}

class HostilePack : public faults::FaultDrive, public testing::WithParamInterface<HostileCase> {};

TEST_P(HostilePack, ChangesNothingOutsideAndLosesNothing)
{
    const HostileCase& c = GetParam();
    fixtures::SetupFolder& setup = Setup();
    const fs::path archive = setup.Folder() / "hostile.tar";
    const std::string outside = E().Root().string();
    const std::string target = Target().string();
    fixtures::WriteTar(archive, [&](const Sink& add) { c.members(add, outside, target); });
    // Reads the archive back first, so that a malformed one fails here and is not mistaken for a
    // pack the setup refused.
    ASSERT_NO_THROW(fixtures::ListTar(archive));
    OldInstallation();
    // Has to follow the writing of the archive, or the new file in the setup folder would count as
    // a change made by the run.
    RememberOutside();
    // Excludes nothing, so the target and backup are covered too. It is compared for refused packs
    // alone; after a completed run those folders may hold trees too deep to walk.
    const faults::Tree before = faults::SnapshotExcept(D().Root(), {});

    const auto started = std::chrono::steady_clock::now();
    faults::ChildRunOptions options;
    options.deadline = std::chrono::seconds(240);
    const faults::ChildRunOutcome run = Run(options);
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
    // The duration is recorded for the report and not compared with a limit.
    RecordProperty("RunMilliseconds", static_cast<int>(took.count()));

    ASSERT_TRUE(run.finished) << run.Describe();
    ASSERT_FALSE(run.boxes.empty());
    if (c.refused) {
        // One box means that no backup was announced before the refusal.
        EXPECT_EQ(run.boxes.size(), 1U) << run.Describe();
        EXPECT_TRUE(run.boxes.back().starts_with("Error extracting Tar file: hostile.tar\n")) << run.Describe();
        EXPECT_TRUE(run.boxes.back().ends_with("\nNothing was changed.")) << run.Describe();
        EXPECT_EQ(faults::SnapshotExcept(D().Root(), {}), before) << "a refused pack leaves the drive as it was";
    } else {
        EXPECT_EQ(run.boxes.back(), faults::Finished) << run.Describe();
    }
    ExpectNothingLostNothingOutside();
    for (const char* leftover : {"mx5300alfa", "hostile.tar", ".tamborels-unpacking"}) {
        // The status of the entry itself is taken, without following links: a plain exists() would
        // report a dangling link as absent and miss it.
        EXPECT_FALSE(fs::exists(fs::symlink_status(Target() / leftover))) << leftover << "\n" << run.Describe();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Packs, HostilePack,
    testing::Values(HostileCase{"absoluteNames", AbsoluteNames, true}, HostileCase{"dotDotNames", DotDotNames, true},
                    HostileCase{"linkOutThenWriteThrough", LinkOutThenWriteThrough, true},
                    HostileCase{"hardLinksOut", HardLinksOut, true}, HostileCase{"linkLoops", LinkLoops, true},
                    HostileCase{"nested3000Deep", DeepNesting, true},
                    HostileCase{"twoDeepBranchesBesideTheContent", TwoDeepBranchesBesideTheContent, true},
                    HostileCase{"hundredThousandMembers", HundredThousandMembers, false},
                    HostileCase{"strangeNames", StrangeNames, true},
                    HostileCase{"namedLikeTheBackup", NamedLikeTheBackup, true},
                    HostileCase{"designsLinkToTheBackup", DesignsLinkToTheBackup, true},
                    HostileCase{"topFolderIsAFile", TopFolderIsAFile, true}),
    testing_support::NamedByLabel());

}  // namespace
