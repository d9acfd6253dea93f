// SHFileOperationW on POSIX hosts: copy and move into a folder by renames, merges and complete copies.
#include "win32/ShellFileOperation.h"

#include "win32/DriveMapping.h"
#include "win32/Folders.h"
#include "win32/posix/HostCopy.h"
#include "win32/posix/HostEntry.h"
#include "win32/posix/HostFolder.h"
#include "win32/posix/HostPath.h"
#include "win32/common/Win32Pattern.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace win32 {

using namespace posix;
using namespace common;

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

int FailureOf(int error) { return error == ENAMETOOLONG ? ResultPathTooDeep : ResultFailed; }

std::string WithoutTrailingSlashes(std::string path)
{
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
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

// The host path with every link and "." or ".." resolved as far as it exists; what does
// not exist yet is appended as it stands.
std::string CanonicalHostPath(const std::string& path)
{
    std::string existing = WithoutTrailingSlashes(path);
    std::string rest;
    for (;;) {
        const std::unique_ptr<char, void (*)(void*)> resolved(::realpath(existing.c_str(), nullptr), &std::free);
        if (resolved) return rest.empty() ? std::string(resolved.get()) : JoinHostPath(resolved.get(), rest);
        if (existing == "/" || existing == ".") return path;
        const std::string name(HostBaseName(existing));
        rest = rest.empty() ? name : JoinHostPath(name, rest);
        existing = HostParentPath(existing);
    }
}

bool IsWithin(const std::string& inner, const std::string& outer)
{
    return inner == outer || outer == "/" || (inner.size() > outer.size() && inner.starts_with(outer) &&
                                              inner[outer.size()] == '/');
}

// The host entries that one name of pFrom stands for, as their folder and their names:
// the name itself, or every entry of its folder that its wildcard pattern matches, hidden
// ones too. No names when it names nothing. Names alone are kept, not whole paths, so that
// a folder of many thousand entries costs little memory.
struct SourceEntries {
    std::string folder;
    std::vector<HostFolderEntry> entries;
};

SourceEntries ExpandSource(const WideString& item)
{
    const PatternParts parts = SplitPattern(item);
    const WideString& pattern = parts.last;

    if (!HasWildcards(pattern)) {
        const auto host = WindowsPathToHost(item);
        if (!host) return {};
        const std::string entry = WithoutTrailingSlashes(*host);
        // The host's root has no name to arrive under, and is never ours to carry off.
        if (HostBaseName(entry).empty() || !LinkStatus(entry)) return {};
        return {HostParentPath(entry), {{std::string(HostBaseName(entry)), DT_UNKNOWN}}};
    }
    const auto folder = WindowsPathToHost(parts.folder);
    if (!folder) return {};
    auto entries = ReadHostFolder(*folder);
    if (!entries) return {};
    std::erase_if(*entries, [&](const HostFolderEntry& listed) {
        return !MatchesWin32Pattern(pattern, HostNameToWide(listed.name));
    });
    return {*folder, std::move(*entries)};
}

// One copy or move, entry by entry. Every step keeps each file in its source or in its
// destination; a failed entry leaves both sides as they were and the walk goes on.
class Transfer {
public:
    explicit Transfer(bool move) : move_(move) {}

    // Brings the entry `source` to the name `destination`, and everything below it. The
    // folders being walked wait on a stack of our own rather than the call stack, so the
    // depth of a tree can cost memory but never overflow the stack.
    int Run(const std::string& source, const std::string& destination) const
    {
        std::vector<Folder> walk;
        if (const auto done = Start(source, destination, walk)) return *done;
        for (;;) {
            Folder& folder = walk.back();
            if (folder.next < folder.entries.size()) {
                const std::string& name = folder.entries[folder.next++].name;
                std::string from = JoinHostPath(folder.source, name);
                std::string to = JoinHostPath(folder.destination, name);
                // Start may push a folder; `folder` is not used again before the next round.
                if (const auto done = Start(from, to, walk)) walk.back().outcome = First(walk.back().outcome, *done);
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
        std::string source;
        std::string destination;
        std::vector<HostFolderEntry> entries;
        std::size_t next = 0;
        int outcome = 0;
        std::optional<struct stat> created;  // the source's status, when we made `destination`
    };

    // Brings a file or link at once, or moves a folder in one rename; otherwise pushes the
    // folder to be walked. The outcome of what is done at once, nothing for a pushed folder.
    std::optional<int> Start(const std::string& source, const std::string& destination,
                             std::vector<Folder>& walk) const
    {
        const auto status = LinkStatus(source);
        if (!status) return ResultNoSuchSource;
        const auto existing = LinkStatus(destination);
        if (existing && existing->st_dev == status->st_dev && existing->st_ino == status->st_ino)
            return ResultSameFile;
        if (S_ISDIR(status->st_mode)) {
            if (existing && !S_ISDIR(existing->st_mode)) return ResultFolderOntoFile;
            // The whole folder in one step: its inode and everything below it stay as they are.
            if (!existing && move_ && RenameNoReplace(source, destination)) return 0;
            if (!existing && move_ && errno != EXDEV) return FailureOf(errno);
            // The names are read whole and the folder closed at once: the walk holds no
            // descriptor per level, however deep the tree.
            auto entries = ReadHostFolder(source);
            if (!entries) return FailureOf(errno);
            // A copy, or a move to another file system, makes a new folder, which takes the
            // source's attributes once nothing more is written into it.
            if (!existing && ::mkdir(destination.c_str(), 0700) != 0) return FailureOf(errno);
            walk.push_back({source, destination, std::move(*entries), 0, 0, existing ? std::nullopt : status});
            return std::nullopt;
        }
        if (existing && S_ISDIR(existing->st_mode)) return ResultFileOntoFolder;
        // A file or a link replaces a file or a link of its name; a link is never followed.
        if (!move_) {
            return CopyEntry(source, *status, destination, Placement::ReplaceExisting, false) ? 0 : FailureOf(errno);
        }
        if (::rename(source.c_str(), destination.c_str()) == 0) return 0;
        if (errno != EXDEV) return FailureOf(errno);
        return MoveEntryAcross(source, *status, destination, Placement::ReplaceExisting) ? 0 : FailureOf(errno);
    }

    // Once every entry was tried: a folder we made takes its attributes, and a moved folder
    // goes if all of its entries arrived; otherwise it keeps what stayed.
    int Close(const Folder& folder) const
    {
        int outcome = folder.outcome;
        if (folder.created && !CopyFolderAttributes(folder.source, *folder.created, folder.destination))
            outcome = First(outcome, FailureOf(errno));
        if (!move_ || outcome != 0) return outcome;
        return ::rmdir(folder.source.c_str()) == 0 ? 0 : FailureOf(errno);
    }

    bool move_;
};

}  // namespace

int SHFileOperationW(SHFILEOPSTRUCTW& operation)
{
    operation.fAnyOperationsAborted = false;
    if (operation.wFunc != FoMove && operation.wFunc != FoCopy) return ResultUnknownFunction;
    const std::vector<WideString> sources = SplitList(operation.pFrom);
    const std::vector<WideString> targets = SplitList(operation.pTo);
    if (sources.empty() || targets.size() != 1) return ResultBadList;
    const auto target = WindowsPathToHost(targets.front());
    if (!target) return ResultBadList;
    const std::string folder = WithoutTrailingSlashes(*target);

    struct stat folderStatus {};
    if (::stat(folder.c_str(), &folderStatus) == 0 && !S_ISDIR(folderStatus.st_mode)) return ResultFolderOntoFile;
    const std::string canonicalFolder = CanonicalHostPath(folder);

    int outcome = 0;
    std::vector<SourceEntries> sourceGroups;
    for (const WideString& item : sources) {
        SourceEntries group = ExpandSource(item);
        if (group.entries.empty()) outcome = First(outcome, ResultNoSuchSource);
        std::erase_if(group.entries, [&](const HostFolderEntry& listed) {
            // Only a folder can hold the destination: the listed type spares a file's status.
            if (listed.type != DT_DIR && listed.type != DT_UNKNOWN) return false;
            const std::string entry = JoinHostPath(group.folder, listed.name);
            const auto status = LinkStatus(entry);
            if (!status || !S_ISDIR(status->st_mode) || !IsWithin(canonicalFolder, CanonicalHostPath(entry))) return false;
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
        for (const HostFolderEntry& listed : group.entries) {
            outcome = First(outcome,
                            transfer.Run(JoinHostPath(group.folder, listed.name), JoinHostPath(folder, listed.name)));
        }
    }
    return outcome;
}

}  // namespace win32
