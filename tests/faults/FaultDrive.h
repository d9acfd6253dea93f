// The drives of a fault or hostile-pack case: an old installation to keep, folders outside to leave alone, and the checks of both.
#pragma once

#include "ChildRun.h"
#include "Packs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "TempDrive.h"

namespace faults {

inline const std::string Library = "Mervadex/Library/Tamborels";
inline const std::string LibraryBackup = "Mervadex/Library/Tamborels_OLD";
inline const std::string Finished = "Installation finished!";
inline const std::string Copied = "Old Tamborels have been copied to D:\\Mervadex\\Library\\Tamborels_OLD\\";
// The first line of the box of a backup that left old content behind; the next names what stayed.
inline const std::string NotMoved = "Old Tamborels could not be moved to D:\\Mervadex\\Library\\Tamborels_OLD\\";
// The first line of the box of a commit that could not take an earlier receipt away, undone.
inline const std::string ReceiptNotRemoved =
    "The receipt of a pack installed before could not be removed from D:\\Mervadex\\Library\\Tamborels\\";
// The first line of the box of a commit whose placement failed and was undone.
inline const std::string NotPlaced = "The pack could not be put in place in D:\\Mervadex\\Library\\Tamborels\\";
// The run's own folder in the target, which a run cut short may leave and the next run takes away.
inline const std::string PrivateFolder = Library + "/.tamborels-unpacking";

using Tree = std::map<std::string, std::string>;

// Each entry under `root` by relative path (its type and mode, then its bytes or link target),
// without descending into `excluded` (relative paths): the target and backup folders may hold
// trees deeper than a host path reaches, so they are never walked.
Tree SnapshotExcept(const std::filesystem::path& root, const std::vector<std::string>& excluded);

// What an old installation holds beside the standard one (JPEG files and a Masks folder in the
// target, a file in a sub-folder, an earlier backup folder with two JPEG files).
struct OldInstallationShape {
    std::vector<fixtures::Entry> moreInTarget;
    std::vector<fixtures::Entry> moreInBackup;
    bool earlierBackup = true;  // no backup folder at all when false
    bool masks = true;          // no Masks folder in the target when false
};

// The names whose entries differ between `expected` and `actual`, each with what it is in both
// (a file's bytes cut short): trees hold files of megabytes.
std::string Differences(const Tree& expected, const Tree& actual);

// A shell script standing in for the setup's tar, whose body is `body` ("$@" are the setup's
// arguments, $REAL_TAR the system tar).
std::string TarScriptText(const std::string& body);

// Drives D: (targets, and a folder "Outside" beside the library target), E: (outside everything)
// and S: (the setup folder); an old installation in the library target whose every file must
// survive in the target or the backup folder.
class FaultDrive : public testing::Test {
protected:
    FaultDrive();

    // The setup folder S:\setup; `withTar` links bin/tar to the system tar.
    fixtures::SetupFolder& Setup(bool withTar = true);
    // Replaces bin/tar with the script TarScriptText(body).
    void TarScript(const std::string& body) const;
    // Replaces bin/tar with a file holding `content`, which the user may run.
    void TarFile(const std::string& content) const;
    void RestoreTar() const;
    void RemoveTar() const;

    // (Re)writes the old installation: JPEG files and a Masks folder in the target, a file in a
    // sub-folder, and an earlier backup folder, with what `shape` adds (ShapeOldInstallation's
    // when none is given); the old files are remembered.
    void OldInstallation();
    void ShapeOldInstallation(OldInstallationShape shape) { shape_ = std::move(shape); }
    // Adds, from the disk, the files that every later run must keep in the target or the backup.
    void RememberOldFiles();
    // Remembers everything outside the target and backup folders.
    void RememberOutside();

    ChildRunOutcome Run(ChildRunOptions options = {}) const;

    // Every old file is in the target or the backup folder byte for byte (under a numbered name
    // where a later backup moved it aside), and nothing outside them changed.
    void ExpectNothingLostNothingOutside() const;
    // The run went through to its end and the pack is in place, nothing of the unpacking left.
    void ExpectInstalled(const ChildRunOutcome& outcome) const;

    // Drive D: as SnapshotExcept gives it, without the run's private folder, each receipt without
    // the time it names: what is the old installation or the new one, whichever run made it.
    Tree DriveWithoutThePrivateFolder() const;
    // Whether the private folder holds a whole journal (its last line "end"): the commit it plans
    // may have begun, and the next run finishes or undoes it.
    bool WholeJournalLeft() const;

    const testing_support::TempDrive& D() const { return drive_; }
    const testing_support::TempDrive& E() const { return outside_; }
    std::filesystem::path Target() const { return drive_.Host(Library); }
    std::filesystem::path Backup() const { return drive_.Host(LibraryBackup); }

    // The pack of every fault case: the standard pack with a design named like an old JPEG file
    // and one large design, so that copy and extraction take more than one step.
    static std::vector<fixtures::Entry> FaultPack();
    static Tree FaultPackInLibrary();

private:
    struct OldFile {
        std::string path, content;
    };

    testing_support::TempDrive drive_{'D'};
    testing_support::TempDrive outside_{'E'};
    testing_support::TempDrive setupDrive_{'S'};
    std::optional<fixtures::SetupFolder> setup_;
    std::vector<OldFile> oldFiles_;
    OldInstallationShape shape_;
    Tree driveBefore_, outsideBefore_, setupBefore_;
};

}  // namespace faults
