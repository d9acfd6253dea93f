// DeleteDirectory: what it removes and what it spares, and its trace in the log, line for line.
#include "U_FileUtils.h"

#include "CapturingTavrelLib.h"
#include "DeepTree.h"
#include "FileHolder.h"
#include "Links.h"
#include "RecordingWaiter.h"
#include "TempDrive.h"
#include "U_LogBase.h"
#include "Wine.h"

#include "win32/FaultSeam.h"
#include "win32/FileAttributes.h"
#include "win32/LastError.h"
#include "win32/FileSearch.h"
#include "win32/HeldFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testing_support::TempDrive;
using testing_support::WriteFile;
using Lines = std::vector<std::u16string>;

// The trailing space is part of the text: some expected lines end right after it or after a bare
// word, and the comparison is exact.
const std::u16string Prefix = u"TFileUtils.DeleteDirectory ";

// What the trace says of one entry.
struct Entry {
    // Full Windows path, also for the "." and ".." entries, which get blocks of their own.
    std::u16string path;
    std::optional<bool> includeFilesInUse;  // the T4b value; empty when the entry is descended into
    // True for folders and dot entries as well, since a folder cannot be opened alone.
    bool inUse;
    bool compareDates;
    // Set by hand and not worked out from the two fields above, so a case has to keep them
    // consistent: sparing on and file in use gives false, sparing off gives true.
    bool inUseCondition;
    bool dateCondition;
    // Comes last with a default, so the initialisers that stop at dateCondition describe an entry
    // no delete was tried on.
    bool tried = false;
};

// Gives eight lines for an entry, or nine when a delete was tried. Order and spelling are those of
// the log, so a change to the trace has to be repeated here letter for letter.
Lines EntryLines(const Entry& e)
{
    const auto text = [](bool value) { return std::u16string(value ? u"True" : u"False"); };
    Lines lines{Prefix + u"file " + e.path, Prefix + u"delAtributes ", Prefix + u"delAtributes True"};
    // Asks whether the optional holds a value, not what the value is: a stored false still gives
    // the line "IncludeFilesInUse False".
    lines.push_back(e.includeFilesInUse ? Prefix + u"IncludeFilesInUse " + text(*e.includeFilesInUse)
                                        : Prefix + u"IncludeSubFolders " + e.path);
    lines.push_back(Prefix + u"FileInUse " + text(e.inUse));
    lines.push_back(Prefix + u"CompareDates " + text(e.compareDates));
    lines.push_back(Prefix +
                    u"((IncludeFilesInUse and not FileInUse(PathFileName)) or (not IncludeFilesInUse)) " +
                    text(e.inUseCondition));
    lines.push_back(Prefix + u"((compareDates) and (AuxDate<=FileDataUntil)) or (not compareDates) " +
                    text(e.dateCondition));
    if (e.tried) lines.push_back(Prefix + u"WideDeletefile " + e.path);
    return lines;
}

// A written-out block: the list's own line, lines left from deleted entries, the kept entry's lines.
Lines Block(const Entry& kept, const std::vector<Entry>& deletedBefore = {})
{
    // With nothing deleted before it, a kept entry's block is ten lines: this heading, its eight
    // lines and the closing NoCanDeleteFile.
    Lines lines{u"TFileUtils.PrintLogOfStringList"};
    for (const Entry& e : deletedBefore) {
        const Lines more = EntryLines(e);
        lines.insert(lines.end(), more.begin(), more.end());
    }
    const Lines own = EntryLines(kept);
    lines.insert(lines.end(), own.begin(), own.end());
    lines.push_back(Prefix + u"NoCanDeleteFile " + kept.path);
    return lines;
}

// Lets a test mix whole blocks with single lines, as a braced string such as {Prefix + e} becomes
// a list of one line.
Lines Concat(std::initializer_list<Lines> parts)
{
    Lines all;
    for (const Lines& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// The run's flags: into sub-folders, remove them, in-use files not spared, dates compared.
Entry Kept(const std::u16string& path, bool inUse = true)
{
    // With in-use files not spared, the second half of the in-use condition holds by itself, so
    // that field is true even where inUse is true. The default for inUse suits the dot entries and
    // sub-folders that are passed here.
    return Entry{path, false, inUse, true, true, true};
}

// Runs each test on its own drive with the trace switched on, so that a test can check both the
// disk and the log. Expected logs are put together from Block and Concat and compared whole with
// Logged(), which makes a missing, extra or moved line a failure.
class DeleteDirectory : public testing::Test {
protected:
    void SetUp() override
    {
        // The captured calls live outside the fixture, so lines of an earlier test would otherwise
        // stand at the head of this one's log.
        capture::calls.clear();
        GlobalLog->Active = true;
    }
    // Runs even after a fatal assertion, so the global log is not left on for whatever test comes
    // next.
    void TearDown() override { GlobalLog->Active = false; }

    // The texts that reached the library, without the thread identifier.
    Lines Logged() const
    {
        Lines texts;
        for (const auto& call : capture::calls) {
            if (!call || !call->text) continue;
            const std::u16string& text = *call->text;
            // Cuts after the first space and leaves later ones, so a message's own trailing space
            // survives. A text with no space is kept whole, because npos + 1 wraps round to 0.
            texts.push_back(text.substr(text.find(u' ') + 1));
        }
        return texts;
    }

    // The names of a folder in the order the search delivers them.
    std::vector<std::u16string> SearchOrder(const std::u16string& folder) const
    {
        // The dot entries are collected too, which is why a caller finds the first ordinary name
        // at index 2.
        std::vector<std::u16string> names;
        win32::FindHandle search;
        win32::TSearchRec entry;
        for (bool found = win32::FindFirst(folder + u"\\*.*", win32::faAnyFile, search, entry); found;
             found = win32::FindNext(search, entry)) {
            names.push_back(entry.Name);
        }
        return names;
    }

    TempDrive drive;
};

// A listing that stops short once, at any entry of any folder of the tree, is read again: the tree
// goes whole and the removal succeeds; stopping at every try of one folder makes it fail.
TEST_F(DeleteDirectory, AListingThatStopsShortOnceAtAnyEntryIsReadAgain)
{
    for (int stopped = 0;; ++stopped) {
        ASSERT_LT(stopped, 100);
        SCOPED_TRACE("the listing after " + std::to_string(stopped) + " entries stops");
        for (const char* file : {"tree/a.jpg", "tree/b.jpg", "tree/sub/c.jpg", "tree/sub/deeper/d.jpg"}) {
            WriteFile(drive.Host(file));
        }
        win32::FailCallsAfter(win32::FileService::List, stopped, 1, win32::ErrorIoDevice);
        const bool removed = TFileUtils::DeleteDirectory(drive.Windows("tree"), true, true, false, true);
        const bool met = win32::PlantedFailuresLeft(win32::FileService::List) == 0;
        win32::FailNextCalls(win32::FileService::List, 0, win32::ErrorSuccess);
        EXPECT_TRUE(removed);
        EXPECT_FALSE(fs::exists(drive.Host("tree")));
        fs::remove_all(drive.Host("tree"));
        if (!met) break;
    }
    WriteFile(drive.Host("tree/a.jpg"));
    WriteFile(drive.Host("tree/b.jpg"));
    win32::FailCallsAfter(win32::FileService::List, 1, 2, win32::ErrorIoDevice);
    EXPECT_FALSE(TFileUtils::DeleteDirectory(drive.Windows("tree"), true, true, false, true));
    win32::FailNextCalls(win32::FileService::List, 0, win32::ErrorSuccess);
}

// Even an empty folder leaves 22 lines: its path, ten lines for each of the two dot entries, and
// the RemoveRootFolder line.
TEST_F(DeleteDirectory, EmptyFolderIsRemovedAfterTheBlocksOfItsDotEntries)
{
    fs::create_directory(drive.Host("e"));
    EXPECT_TRUE(TFileUtils::DeleteDirectory(drive.Windows("e"), true, true, false, true));
    EXPECT_FALSE(fs::exists(drive.Host("e")));
    // The call passes the folder without a closing backslash, yet the trace shows it with one.
    const std::u16string e = drive.Windows("e\\");
    EXPECT_EQ(Logged(), Concat({{Prefix + e}, Block(Kept(e + u".")), Block(Kept(e + u"..")),
                                {Prefix + u"RemoveRootFolder "}}));
}

// An entry's lines are held back until a kept entry writes out a block. The three files come after
// ".." and all go, so no later block carries their lines and the log looks like that of an empty
// folder.
TEST_F(DeleteDirectory, LinesOfDeletedFilesAfterTheLastKeptEntryNeverReachTheLog)
{
    WriteFile(drive.Host("full/a.jpg"));
    WriteFile(drive.Host("full/b.jpg"));
    WriteFile(drive.Host("full/ro.jpg"));
    // Windows refuses to delete a read-only file, so the folder can go only if the run clears this
    // bit first.
    ASSERT_TRUE(win32::SetFileAttributesW(drive.Windows("full/ro.jpg"), win32::faReadOnly));
    EXPECT_TRUE(TFileUtils::DeleteDirectory(drive.Windows("full\\"), true, true, false, true));
    EXPECT_FALSE(fs::exists(drive.Host("full")));
    const std::u16string f = drive.Windows("full\\");
    EXPECT_EQ(Logged(), Concat({{Prefix + f}, Block(Kept(f + u".")), Block(Kept(f + u"..")),
                                {Prefix + u"RemoveRootFolder "}}));
}

TEST_F(DeleteDirectory, AFileInUseIsSparedWhenAskedAndDeletedLinesComeOutAheadOfTheNextBlock)
{
    WriteFile(drive.Host("busy/held.jpg"));
    WriteFile(drive.Host("busy/free.jpg"));
    // Local to the test body, so the file is let go before the fixture's drive is destroyed.
    testing_support::FileHolder holder(drive.Host("busy/held.jpg"));
    const std::u16string b = drive.Windows("busy\\");
    // Has to be read before the delete, as free.jpg is gone afterwards.
    const auto order = SearchOrder(drive.Windows("busy"));

    EXPECT_FALSE(TFileUtils::DeleteDirectory(drive.Windows("busy"), true, true, true, true))
        << "the folder cannot go while a file stays";
    EXPECT_TRUE(fs::exists(drive.Host("busy/held.jpg")));
    EXPECT_FALSE(fs::exists(drive.Host("busy/free.jpg")));

    // With sparing on, the in-use condition comes down to "not in use": false for held.jpg and the
    // dot entries, true for free.jpg.
    const auto spared = [](const std::u16string& path, bool inUse) {
        return Entry{path, true, inUse, true, !inUse, true};
    };
    Entry freeEntry = spared(b + u"free.jpg", false);
    freeEntry.tried = true;
    // Indexes 0 and 1 are the dot entries, so index 2 is the first file. If that is free.jpg, its
    // nine lines open the block of held.jpg; if held.jpg comes first, no kept entry follows and
    // those nine lines are never written.
    const bool freeFirst = order[2] == u"free.jpg";
    const std::vector<Entry> deletedBefore{freeEntry};
    EXPECT_EQ(Logged(),
              Concat({{Prefix + b}, Block(spared(b + u".", true)), Block(spared(b + u"..", true)),
                      Block(spared(b + u"held.jpg", true), freeFirst ? deletedBefore : std::vector<Entry>{}),
                      {Prefix + u"RemoveRootFolder "}}));
}

// The fourth argument is what differs from the sparing test: with false, the held file is deleted
// and the folder can follow. The holder is still alive at the last check, so the name has to
// vanish while the file is open.
TEST_F(DeleteDirectory, AFileInUseIsTriedWhenNotSparedAndGoes)
{
    TAMBORELS_NOT_UNDER_WINE("keeps a deleted file's name until the process that holds it open lets go");
    WriteFile(drive.Host("busy/held.jpg"));
    testing_support::FileHolder holder(drive.Host("busy/held.jpg"));
    EXPECT_TRUE(TFileUtils::DeleteDirectory(drive.Windows("busy"), true, true, false, true));
    EXPECT_FALSE(fs::exists(drive.Host("busy")));
}

// The limit is the file's own creation time, read back, so nothing hangs on the clock: a file
// created at the limit goes, one created a millisecond after it stays.
TEST_F(DeleteDirectory, AFileCreatedAtTheLimitIsDeletedAMillisecondAfterItIsSpared)
{
    // Each tuple holds the folder name, how many milliseconds after the limit the file was
    // created, and whether it should be gone.
    for (const auto& [name, after, deleted] : {std::tuple{"due", 0.0, true}, std::tuple{"later", 1.0, false}}) {
        WriteFile(drive.Host(std::string(name) + "/new.jpg"));
        const std::u16string file = drive.Windows(std::string(name) + "\\new.jpg");
        win32::TDateTime created = 0;
        ASSERT_TRUE(TFileUtils::GetFileDate(file, 0, created));
        // A TDateTime counts days, so milliseconds are divided by the 86,400,000 in a day. For
        // "due" the limit equals the creation time and "<=" holds; for "later" it lies one
        // millisecond earlier and the comparison fails.
        const win32::TDateTime limit = created - after / (24 * 60 * 60 * 1000);
        // Folders are not removed here, so the file alone shows the outcome and the result is left
        // unread.
        TFileUtils::DeleteDirectory(drive.Windows(name), true, limit, false, false, true);
        EXPECT_EQ(fs::exists(drive.Host(std::string(name) + "/new.jpg")), !deleted) << name;
    }
}

TEST_F(DeleteDirectory, AFileCreatedAfterTheLimitIsSpared)
{
    WriteFile(drive.Host("late/new.jpg"));
    // One day back, so everything just created on the drive is newer than the limit, the dot
    // entries included.
    const win32::TDateTime limit = win32::Now() - 1.0;
    EXPECT_FALSE(TFileUtils::DeleteDirectory(drive.Windows("late"), true, limit, true, false, true));
    EXPECT_TRUE(fs::exists(drive.Host("late/new.jpg")));
    const std::u16string l = drive.Windows("late\\");
    // The in-use condition still holds as nothing is spared for being in use; the date condition
    // alone keeps these entries.
    const auto late = [](const std::u16string& path, bool inUse) {
        return Entry{path, false, inUse, true, true, false};
    };
    EXPECT_EQ(Logged(), Concat({{Prefix + l}, Block(late(l + u".", true)), Block(late(l + u"..", true)),
                                Block(late(l + u"new.jpg", false)), {Prefix + u"RemoveRootFolder "}}));
}

// The parent writes the block for "s" only after the nested call has returned, so the child's
// whole trace, down to its RemoveRootFolder, stands before it. f.jpg does not show up, as no kept
// entry follows it in its folder.
TEST_F(DeleteDirectory, NestedCallsLogInsideTheirParentsBlock)
{
    WriteFile(drive.Host("n/s/f.jpg"));
    EXPECT_TRUE(TFileUtils::DeleteDirectory(drive.Windows("n"), true, true, false, true));
    EXPECT_FALSE(fs::exists(drive.Host("n")));
    const std::u16string n = drive.Windows("n\\");
    const std::u16string s = drive.Windows("n\\s\\");
    Entry sub = Kept(n + u"s");
    // An emptied value turns this entry's fourth line into the IncludeSubFolders line. Its block
    // still ends in NoCanDeleteFile, although the sub-folder is gone by the end.
    sub.includeFilesInUse.reset();
    EXPECT_EQ(Logged(), Concat({{Prefix + n}, Block(Kept(n + u".")), Block(Kept(n + u"..")),
                                {Prefix + s}, Block(Kept(s + u".")), Block(Kept(s + u"..")),
                                {Prefix + u"RemoveRootFolder "}, Block(sub), {Prefix + u"RemoveRootFolder "}}));
}

TEST_F(DeleteDirectory, ReadOnlyFoldersLoseTheBitAndGo)
{
    TAMBORELS_NOT_UNDER_WINE("keeps no read-only bit on a folder");
    fs::create_directories(drive.Host("q/rod"));
    for (const char* folder : {"q/rod", "q"}) {
        ASSERT_TRUE(win32::SetFileAttributesW(drive.Windows(folder), win32::faReadOnly));
        // Makes sure the bit really is set; without it, the removal below would prove nothing
        // about read-only folders.
        ASSERT_EQ(win32::GetFileAttributesW(drive.Windows(folder)), win32::faDirectory | win32::faReadOnly);
    }
    EXPECT_TRUE(TFileUtils::DeleteDirectory(drive.Windows("q"), true, true, false, true));
    EXPECT_FALSE(fs::exists(drive.Host("q")));
}

// With the second argument false, "s" is treated like a file: it gets an IncludeFilesInUse line,
// no nested trace, and is kept. The RemoveRootFolder line is logged all the same, so it marks the
// attempt and not its success.
TEST_F(DeleteDirectory, WithoutSubFoldersTheyStayAndTheRootCannotGo)
{
    fs::create_directories(drive.Host("o/s"));
    WriteFile(drive.Host("o/s/f.jpg"));
    EXPECT_FALSE(TFileUtils::DeleteDirectory(drive.Windows("o"), false, true, false, true));
    EXPECT_TRUE(fs::exists(drive.Host("o/s/f.jpg")));
    const std::u16string o = drive.Windows("o\\");
    EXPECT_EQ(Logged(), Concat({{Prefix + o}, Block(Kept(o + u".")), Block(Kept(o + u"..")),
                                Block(Kept(o + u"s")), {Prefix + u"RemoveRootFolder "}}));
}

// The third argument keeps the folders while files go at both levels. The result is still true, so
// true does not by itself mean that the folder has gone.
TEST_F(DeleteDirectory, WithoutRemovingFoldersTheTreeStaysEmptied)
{
    WriteFile(drive.Host("k/s/f.jpg"));
    WriteFile(drive.Host("k/g.jpg"));
    EXPECT_TRUE(TFileUtils::DeleteDirectory(drive.Windows("k"), true, false, false, false));
    EXPECT_TRUE(fs::is_directory(drive.Host("k/s")));
    EXPECT_TRUE(fs::is_empty(drive.Host("k/s")));
    EXPECT_FALSE(fs::exists(drive.Host("k/g.jpg")));
}

// A lone backslash, a missing folder and a plain file are all turned down before the first trace
// line, which otherwise names the folder.
TEST_F(DeleteDirectory, RefusesWhatIsNoFolderWithoutALine)
{
    WriteFile(drive.Host("file.jpg"));
    for (const std::u16string& path : {std::u16string(), std::u16string(u"\\"), drive.Windows("missing"),
                                       drive.Windows("file.jpg")}) {
        EXPECT_FALSE(TFileUtils::DeleteDirectory(path, true, true, false, true));
    }
    EXPECT_TRUE(Logged().empty());
    EXPECT_TRUE(fs::exists(drive.Host("file.jpg")));
}

TEST_F(DeleteDirectory, LinksGoAsLinksAndWhatTheyLeadToStays)
{
    TAMBORELS_NEEDS_LINKS();
    WriteFile(drive.Host("outside/keep.jpg"));
    WriteFile(drive.Host("outside/deep/keep2.jpg"));
    WriteFile(drive.Host("tree/own.jpg"));
    testing_support::MakeFolderLink(drive.Host("outside"), drive.Host("tree/folderLink"));
    testing_support::MakeLink(drive.Host("outside/keep.jpg"), drive.Host("tree/fileLink"));
    testing_support::MakeFolderLink(drive.Host("outside"), drive.Host("rootLink"));

    EXPECT_TRUE(TFileUtils::DeleteDirectory(drive.Windows("tree"), true, true, false, true));
    // symlink_status looks at the name itself. A plain exists would follow a link and report a
    // dangling one as absent.
    EXPECT_FALSE(fs::exists(fs::symlink_status(drive.Host("tree"))));
    // The result is false and yet the link itself is removed, so a caller cannot read false as
    // "nothing changed".
    EXPECT_FALSE(TFileUtils::DeleteDirectory(drive.Windows("rootLink"), true, true, false, true))
        << "a link given as the folder is not searched";
    EXPECT_FALSE(fs::exists(fs::symlink_status(drive.Host("rootLink"))));
    EXPECT_EQ(testing_support::ReadFile(drive.Host("outside/keep.jpg")), "data");
    EXPECT_EQ(testing_support::ReadFile(drive.Host("outside/deep/keep2.jpg")), "data");
}

// A folder reached through a link: its ".." is the link's own folder by the path's text, and stays.
TEST_F(DeleteDirectory, AFolderInALinkedFolderGoesAndTheLinkStays)
{
    TAMBORELS_NEEDS_LINKS();
    WriteFile(drive.Host("real/unpacked/own.jpg"));
    testing_support::MakeFolderLink(drive.Host("real"), drive.Host("link"));

    // Here the link is a step on the way and is followed, unlike a link that is itself the folder
    // to delete.
    EXPECT_TRUE(TFileUtils::DeleteDirectory(drive.Windows("link\\unpacked"), true, true, false, true));

    EXPECT_TRUE(fs::is_symlink(drive.Host("link")));
    EXPECT_TRUE(fs::is_directory(drive.Host("real")));
    EXPECT_FALSE(fs::exists(drive.Host("real/unpacked")));
}

TEST_F(DeleteDirectory, AWideFolderGoes)
{
    TAMBORELS_NOT_UNDER_WINE("reads the whole folder for each file it creates: the 50,000 would take seven minutes");
    // With the trace on, each file would add at least eight lines to be built and held, some
    // 400,000 in all.
    GlobalLog->Active = false;
    fs::create_directory(drive.Host("wide"));
    for (int i = 0; i < 50000; ++i) {
        // Closed at the end of each pass, so no file is still open when the delete starts.
        std::ofstream file(drive.Host("wide/f" + std::to_string(i)));
        ASSERT_TRUE(file.is_open());
    }
    EXPECT_TRUE(TFileUtils::DeleteDirectory(drive.Windows("wide"), true, true, false, true));
    EXPECT_FALSE(fs::exists(drive.Host("wide")));
}

TEST_F(DeleteDirectory, ADeepTreeGoesWithoutACrash)
{
    TAMBORELS_NOT_UNDER_WINE("looks a missing name up a folder at a time: 2,000 deep, each look-up takes 0.25 s");
    GlobalLog->Active = false;
    // At 2,000 levels the innermost path has more than 4,000 characters, as each level adds at
    // least a name character and a separator. That is far past the classic Windows limit of 260.
    testing_support::MakeDeepTree(drive.Host("deep"), 2000);
    EXPECT_TRUE(TFileUtils::DeleteDirectory(drive.Windows("deep"), true, true, false, true));
    EXPECT_FALSE(fs::exists(drive.Host("deep")));
}

// The file services' waiter for held files, as the run sets it, replaced by one that records each wait.
class RecordedHolderWaits {
public:
    testing_support::RecordingWaiter waiter;

private:
    // Has to stay below the waiter: members are built in order and destroyed in reverse, so the
    // waiter exists before its address is taken and outlives the scope that uses it.
    win32::HeldFileWaiterScope scope_{&waiter};
};

// Whether a file is in use is asked for the trace only while the trace is on, and then at once: a
// held file is waited for only where the decision asks, never for a line.
TEST_F(DeleteDirectory, AHeldFileIsWaitedForOnlyWhereTheDecisionAsks)
{
    // Both passes expect the same number of waits, which shows that the trace adds none. The
    // holder of the first pass is gone before the second writes the file again.
    for (const bool traced : {true, false}) {
        GlobalLog->Active = traced;
        WriteFile(drive.Host("busy/held.jpg"));
        const testing_support::FileHolder holder(drive.Host("busy/held.jpg"));
        const RecordedHolderWaits waits;
        EXPECT_FALSE(TFileUtils::DeleteDirectory(drive.Windows("busy"), true, true, true, true)) << traced;
        EXPECT_TRUE(fs::exists(drive.Host("busy/held.jpg"))) << traced;
        // The folder that keeps the file waits too, as it cannot be removed: only the file's waits count here.
        const std::vector<std::u16string>& paths = waits.waiter.paths;
        // One full run through the schedule records the path once per pause. If the FileInUse line
        // waited as well, the traced pass would count twice as many.
        EXPECT_EQ(std::count(paths.begin(), paths.end(), drive.Windows("busy\\held.jpg")),
                  std::ssize(win32::HeldFilePauses))
            << "one wait through the schedule, the decision's; the trace on: " << traced;
    }
}

TEST_F(DeleteDirectory, AHeldFileThatNeedNotBeSparedIsNeverWaitedFor)
{
    TAMBORELS_NOT_UNDER_WINE("keeps a deleted file's name until the process that holds it open lets go");
    for (const bool traced : {true, false}) {
        GlobalLog->Active = traced;
        WriteFile(drive.Host("busy/held.jpg"));
        const testing_support::FileHolder holder(drive.Host("busy/held.jpg"));
        const RecordedHolderWaits waits;
        // The folder goes on the first pass too, so the second starts by creating it again.
        EXPECT_TRUE(TFileUtils::DeleteDirectory(drive.Windows("busy"), true, true, false, true)) << traced;
        EXPECT_FALSE(fs::exists(drive.Host("busy"))) << traced;
        // Checks all pauses and not just the file's, so a wait for the folder would fail this as
        // well.
        EXPECT_TRUE(waits.waiter.pauses.empty()) << "the trace on: " << traced;
    }
}

}  // namespace
