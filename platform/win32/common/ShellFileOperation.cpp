// SHFileOperationW's copy and move into a folder, on every host: renames, merges and complete copies
// over the host's file primitives; the shell's own operation is never called.
#include "win32/ShellFileOperation.h"

#include "win32/Folders.h"
#include "win32/LastError.h"
#include "win32/common/HostFiles.h"
#include "win32/common/WhileHeld.h"
#include "win32/common/Win32Pattern.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace win32 {

using namespace common;
using host::Kind;
using host::Path;
using host::Placement;

namespace {

// What the shell answers; callers look only for zero, the values say which rule stopped
// the first entry that failed.
constexpr int ResultSameFile = 0x71;
constexpr int ResultIntoItself = 0x76;
constexpr int ResultPathTooDeep = 0x79;
constexpr int ResultBadList = 0x7A;
constexpr int ResultNoSuchSource = 0x7C;
constexpr int ResultFolderOntoFile = 0x7E;
constexpr int ResultFileOntoFolder = 0x80;
constexpr int ResultFailed = 0x402;
constexpr int ResultUnknownFunction = 0x57;

int First(int outcome, int next) { return outcome != 0 ? outcome : next; }

// The result for the primitive that failed last, by its last error.
int LastFailure() { return GetLastError() == ErrorFilenameExcedRange ? ResultPathTooDeep : ResultFailed; }

// Whether a folder that could not be renamed into place may still go entry by entry: it is bound
// for another volume, or something in it is held.
bool MayGoEntryByEntry(DWORD error)
{
    return error == ErrorNotSameDevice || error == ErrorAccessDenied || error == ErrorSharingViolation ||
           error == ErrorLockViolation;
}

// Whether a failed rename has met a holder, whose every retry WhileHeld has already waited out:
// trying the same rename again would only wait as long once more.
bool WaitedOut(DWORD error)
{
    return error == ErrorSharingViolation || error == ErrorLockViolation || error == ErrorDeletePending ||
           error == ErrorAccessDenied;
}

// The names of a list ended by two NULs; a list whose final NULs are missing still counts.
std::vector<WideString> SplitList(const WideString& list)
{
    std::vector<WideString> items;
    for (std::size_t start = 0; start < list.size();) {
        const std::size_t end = std::min(list.find(u'\0', start), list.size());
        if (end == start) break;
        items.push_back(list.substr(start, end - start));
        start = end + 1;
    }
    return items;
}

// The host entries that one name of pFrom stands for, as their folder and their names:
// the name itself, or every entry of its folder that its wildcard pattern matches, hidden
// ones too. No names when it names nothing. Names alone are kept, not whole paths, so that
// a folder of many thousand entries costs little memory.
struct SourceEntries {
    Path folder;
    std::vector<host::ListedEntry> entries;
};

SourceEntries ExpandSource(const WideString& item)
{
    const PatternParts parts = SplitPattern(item);
    if (!HasWildcards(parts.last)) {
        const auto found = host::HostPathOf(item);
        if (!found) return {};
        const Path entry = host::WithoutTrailingSeparators(*found);
        // The host's root has no name to arrive under, and is never ours to carry off.
        if (host::NameOf(entry).empty() || !host::StatusOf(entry)) return {};
        return {host::FolderOf(entry), {{host::NameOf(entry), true, std::nullopt}}};
    }
    const auto folder = host::HostPathOf(parts.folder);
    if (!folder) return {};
    auto entries = host::ListFolder(*folder);
    if (!entries) return {};
    const Win32Pattern pattern(parts.last);
    std::erase_if(*entries,
                  [&](const host::ListedEntry& listed) { return !pattern.Matches(host::WindowsNameOf(listed.name)); });
    return {*folder, std::move(*entries)};
}

// One copy or move, entry by entry. Every step keeps each file in its source or in its
// destination; a failed entry leaves both sides as they were and the walk goes on.
class Transfer {
public:
    explicit Transfer(bool move) : move_(move) {}

    // Brings the entry `source` to the name `destination`, and everything below it. The
    // folders being walked wait on a stack of our own rather than the call stack, so the
    // depth of a tree can cost memory but never overflow the stack. `renameFirst`: the two
    // lie in different folders, so no entry can be renamed onto itself.
    int Run(const Path& source, const Path& destination, bool renameFirst) const
    {
        std::vector<Folder> walk;
        if (const auto done = Start(source, destination, walk, renameFirst)) return *done;
        for (;;) {
            Folder& folder = walk.back();
            if (folder.next < folder.entries.size()) {
                const Path& name = folder.entries[folder.next++].name;
                Path from = host::Join(folder.source, name);
                Path to = host::Join(folder.destination, name);
                // Start may push a folder; `folder` is not used again before the next round.
                if (const auto done = Start(from, to, walk, folder.renameFirst))
                    walk.back().outcome = First(walk.back().outcome, *done);
                continue;
            }
            const int outcome = Close(folder);
            walk.pop_back();
            if (walk.empty()) return outcome;
            walk.back().outcome = First(walk.back().outcome, outcome);
        }
    }

private:
    // A folder whose entries are being brought, one by one, into `destination`.
    struct Folder {
        Path source;
        Path destination;
        std::vector<host::ListedEntry> entries;
        std::size_t next = 0;
        int outcome = 0;
        std::optional<host::EntryStatus> created;  // the source's status, when we made `destination`
        bool renameFirst = false;                  // for its entries, as Run takes it
    };

    // A move tries the rename to a free name first, which is all that most entries need, with
    // no lookup before it; Place decides what happens when it fails. The outcome of what is
    // done at once, nothing for a pushed folder.
    std::optional<int> Start(const Path& source, const Path& destination, std::vector<Folder>& walk,
                             bool renameFirst) const
    {
        if (!move_ || !renameFirst) return Place(source, destination, walk, renameFirst, std::nullopt);
        const bool renamed = common::WhileHeld(FileService::Move, source, destination, [&] {
            return host::Rename(source, destination, Placement::KeepExisting);
        });
        if (renamed) return 0;
        const DWORD error = GetLastError();
        return Place(source, destination, walk, renameFirst, WaitedOut(error) ? std::optional(error) : std::nullopt);
    }

    // Brings a file or link at once, or moves a folder in one rename; otherwise pushes the
    // folder to be walked. `heldFailure`: the rename that Start tried met a holder to the end.
    std::optional<int> Place(const Path& source, const Path& destination, std::vector<Folder>& walk, bool renameFirst,
                             std::optional<DWORD> heldFailure) const
    {
        const auto status = host::StatusOf(source);
        if (!status) return ResultNoSuchSource;
        const auto existing = host::StatusOf(destination);
        if (existing && SameFile(existing->identity, status->identity)) return ResultSameFile;
        if (status->kind == Kind::Folder) {
            if (existing && existing->kind != Kind::Folder) return ResultFolderOntoFile;
            // The whole folder in one step: its identity and everything below it stay as they are.
            bool acrossVolumes = false;
            if (!existing && move_) {
                const bool renamed = !heldFailure && common::WhileHeld(FileService::Move, source, destination, [&] {
                    return host::Rename(source, destination, Placement::KeepExisting);
                });
                if (renamed) return 0;
                if (heldFailure) SetLastError(*heldFailure);
                // On another volume, or with something in it held (Windows renames no folder then),
                // it goes entry by entry: what can move moves.
                if (!MayGoEntryByEntry(GetLastError())) return LastFailure();
                acrossVolumes = GetLastError() == ErrorNotSameDevice;
            }
            // The names are read whole and the folder closed at once: the walk holds no
            // open folder per level, however deep the tree.
            auto entries = host::ListFolder(source);
            if (!entries) return LastFailure();
            // A copy, or a move to another volume, makes a new folder, which takes the
            // source's attributes once nothing more is written into it.
            if (!existing && !host::MakeFolder(destination)) return LastFailure();
            // Across volumes no entry can be renamed either: each goes by the lookups at once.
            walk.push_back({source, destination, std::move(*entries), 0, 0, existing ? std::nullopt : status,
                            renameFirst && !acrossVolumes});
            return std::nullopt;
        }
        if (existing && existing->kind == Kind::Folder) return ResultFileOntoFolder;
        // A file or a link replaces a file or a link of its name; a link is never followed.
        if (!move_) {
            const bool copied = common::WhileHeld(FileService::Copy, source, destination, [&] {
                return host::CopyEntry(source, *status, destination, Placement::ReplaceExisting, false);
            });
            return copied ? 0 : LastFailure();
        }
        if (heldFailure) {
            SetLastError(*heldFailure);
            return LastFailure();
        }
        const bool moved = common::WhileHeld(FileService::Move, source, destination, [&] {
            return host::Rename(source, destination, Placement::ReplaceExisting) ||
                   (GetLastError() == ErrorNotSameDevice &&
                    host::MoveEntryAcross(source, *status, destination, Placement::ReplaceExisting));
        });
        return moved ? 0 : LastFailure();
    }

    // Once every entry was tried: a folder we made takes its attributes, and a moved folder
    // goes if all of its entries arrived; otherwise it keeps what stayed.
    int Close(const Folder& folder) const
    {
        int outcome = folder.outcome;
        if (folder.created && !host::CopyFolderAttributes(folder.source, *folder.created, folder.destination))
            outcome = First(outcome, LastFailure());
        if (!move_ || outcome != 0) return outcome;
        const bool removed =
            common::WhileHeld(FileService::RemoveFolder, folder.source, {}, [&] { return host::RemoveFolder(folder.source); });
        return removed ? 0 : LastFailure();
    }

    bool move_;
};

}  // namespace

int SHFileOperationW(SHFILEOPSTRUCTW& operation)
{
    operation.fAnyOperationsAborted = false;
    if (operation.wFunc != FoMove && operation.wFunc != FoCopy) return ResultUnknownFunction;
    const std::vector<WideString> sources = SplitList(operation.pFrom);
    // Nothing to bring: Windows succeeds, and makes no destination either.
    if (sources.empty()) return 0;
    const std::vector<WideString> targets = SplitList(operation.pTo);
    if (targets.size() != 1) return ResultBadList;
    const auto target = host::HostPathOf(targets.front());
    if (!target) return ResultBadList;
    const Path folder = host::WithoutTrailingSeparators(*target);

    const auto targetKind = host::TargetKindOf(folder);
    if (targetKind && *targetKind != Kind::Folder) return ResultFolderOntoFile;
    const Path canonicalFolder = host::Canonical(folder);

    int outcome = 0;
    std::vector<SourceEntries> sourceGroups;
    for (const WideString& item : sources) {
        SourceEntries group = ExpandSource(item);
        // Windows looks every source up before it brings any: one that names nothing fails the
        // whole operation, and nothing is copied or moved.
        if (group.entries.empty()) return ResultNoSuchSource;
        std::erase_if(group.entries, [&](const host::ListedEntry& listed) {
            // Only a folder can hold the destination: the listing spares a file's status.
            if (!listed.mayBeFolder) return false;
            const Path entry = host::Join(group.folder, listed.name);
            const auto status = host::StatusOf(entry);
            if (!status || status->kind != Kind::Folder || !host::IsWithin(canonicalFolder, host::Canonical(entry)))
                return false;
            outcome = First(outcome, ResultIntoItself);
            return true;
        });
        if (!group.entries.empty()) sourceGroups.push_back(std::move(group));
    }
    // With nothing to bring, the destination is not even created.
    if (sourceGroups.empty()) return outcome;
    if (!CreateDirectoryTreeW(targets.front())) return First(outcome, ResultFailed);

    const Transfer transfer(operation.wFunc == FoMove);
    for (const SourceEntries& group : sourceGroups) {
        // Entries of another folder than the destination can never be renamed onto themselves.
        const Path sourceFolder = host::Canonical(group.folder);
        const bool renameFirst =
            !(host::IsWithin(sourceFolder, canonicalFolder) && host::IsWithin(canonicalFolder, sourceFolder));
        for (const host::ListedEntry& listed : group.entries) {
            outcome = First(outcome, transfer.Run(host::Join(group.folder, listed.name), host::Join(folder, listed.name),
                                                  renameFirst));
        }
    }
    return outcome;
}

}  // namespace win32
