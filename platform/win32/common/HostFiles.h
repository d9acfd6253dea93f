// The file primitives each host gives the logic that all hosts share: the shell's copy and move, and
// folder searches. Entries are named as the host spells them, and a link is followed only where asked.
#pragma once

#include "base/WideString.h"
#include "win32/SameFile.h"
#include "win32/Win32Types.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#if !defined(_WIN32)
#include <sys/stat.h>
#endif

namespace win32::host {

// A path as the host spells it: bytes on Linux, UTF-16 on Windows.
#if defined(_WIN32)
using Path = std::wstring;
#else
using Path = std::string;
#endif

// The host path of a Windows path; none, with the last error set, when the path names none.
std::optional<Path> HostPathOf(const WideString& windowsPath);

// One name of a folder entry in Windows form, and back.
WideString WindowsNameOf(const Path& name);
// A whole host path in Windows form, as messages name it.
WideString WindowsPathOf(const Path& path);
// The Windows form of a host path that names the path again; none, with ErrorBadPathname, where no
// Windows path reaches it (on Linux, a path outside every drive's folder).
std::optional<WideString> ReachingWindowsPathOf(const Path& path);

// `folder` and `name` joined by one separator.
Path Join(const Path& folder, const Path& name);
// The last name of a path ("" for a root), and the folder it lies in.
Path NameOf(const Path& path);
Path FolderOf(const Path& path);
// The path without separators at its end, unless it is a root.
Path WithoutTrailingSeparators(const Path& path);
// The path with every link and "." or ".." resolved as far as it exists, the rest appended as
// it stands; and whether `inner` is `outer` or lies below it, both spelled so.
Path Canonical(const Path& path);
bool IsWithin(const Path& inner, const Path& outer);
// Where the link `path` leads, as a path: a relative target is taken from the link's folder. None
// for anything but a link.
std::optional<Path> LinkTargetOf(const Path& path);

enum class Kind { File, Folder, Link, Other };

// What a copy and the checks of a walk need to know of one entry, the entry itself and not
// what a link leads to.
struct EntryStatus {
    Kind kind = Kind::Other;
    // Two names of one entry have identities that are the same file (SameFile).
    FileIdentity identity;
    // The bytes of a file's content.
    std::uint64_t size = 0;
#if defined(_WIN32)
    DWORD attributes = 0;
    std::uint64_t lastWriteTime = 0;
#else
    struct stat native {};
#endif
};

// Whether a status describes a link itself or what it leads to.
enum class Links { AsEntries, Followed };

std::optional<EntryStatus> StatusOf(const Path& path, Links links = Links::AsEntries);
// The kind of what the path leads to, links followed.
std::optional<Kind> TargetKindOf(const Path& path);

// The Win32 attribute word of the entry at `path` whose status is `status`.
DWORD AttributesOf(const Path& path, const EntryStatus& status);
// The same word without the bits a host keeps beside the entry (Linux's extended attribute):
// what the status alone tells.
DWORD OwnAttributesOf(const Path& path, const EntryStatus& status);

struct ListedEntry {
    Path name;
    // From the listing alone: false only for what surely is no folder and no link.
    bool mayBeFolder = true;
    // The entry's attribute word, where the host's listing carries it (Windows' find data does);
    // none where it must be asked for.
    std::optional<DWORD> attributes;
    // A file's bytes, where the listing carries its attribute word too.
    std::uint64_t size = 0;
};

// The entries of a folder, "." and ".." left out, read whole: the folder is closed again before this
// returns. They come in NTFS's order: on Linux put in it (PutInListingOrder), whatever order the
// file system keeps; on Windows as the file system lists them, which is that order on NTFS and
// the order of creation on FAT and exFAT. None when it cannot be read to its end.
std::optional<std::vector<ListedEntry>> ListFolder(const Path& folder);

// The entries of a folder read one at a time, "." and ".." left out: the folder stays open while this
// lives, so that a walk of a folder of a million names never holds them all. They come in the
// file system's own order, which on Linux is readdir's (by creation, by hash) and not NTFS's: nothing
// that reads a stream may depend on its order. What is added to or removed from the folder meanwhile
// may be listed or not.
class FolderStream {
public:
    virtual ~FolderStream();
    // The next entry; none at the end, with ErrorNoMoreFiles, or where the folder cannot be read on,
    // with another last error.
    virtual std::optional<ListedEntry> Next() = 0;
};

// The folder open for its entries; null, with the last error set, when it cannot be read.
std::unique_ptr<FolderStream> OpenFolderStream(const Path& folder);

// Whether the host refuses access to an entry while another program holds it: Windows does; Linux
// has no mandatory locks, so each refusal there is a permission that no wait lifts.
bool HoldersDenyAccess();

// A file open for reading, as a descriptor of the C runtime (which libarchive reads on every
// host), closed when it goes.
class ReadingFile {
public:
    explicit ReadingFile(int descriptor) : descriptor_(descriptor) {}
    ReadingFile(ReadingFile&& other) noexcept;
    ReadingFile& operator=(ReadingFile&& other) noexcept;
    ReadingFile(const ReadingFile&) = delete;
    ReadingFile& operator=(const ReadingFile&) = delete;
    ~ReadingFile();

    int Descriptor() const { return descriptor_; }

    // Reads up to `size` bytes where the last read ended: how many it read, 0 at the file's end,
    // -1 with the last error set when it cannot.
    std::ptrdiff_t Read(void* buffer, std::size_t size);

private:
    int descriptor_;
};

// Whether reading a file may change its last-access time.
enum class AccessTime {
    AsTheHostKeeps,  // as any reader would
    Kept,            // left as it was where the host lets a reader ask so; as any reader otherwise
};

// Opens the file `path` (a link followed) for reading, as tar opens an archive: others may read
// and write it meanwhile. None, with the last error set, when it cannot be opened.
std::optional<ReadingFile> OpenForReading(const Path& path, AccessTime accessTime = AccessTime::AsTheHostKeeps);

bool MakeFolder(const Path& path);
bool RemoveFolder(const Path& path);

// How a finished copy or a rename takes its name.
enum class Placement {
    KeepExisting,     // fails when the name exists, without a moment's window
    ReplaceExisting,  // one step over an existing file or link
};

// Renames within one volume; fails with ErrorNotSameDevice across volumes.
bool Rename(const Path& from, const Path& to, Placement placement);

// Copies a file (its content, attributes and last-write time) or a link (as a link) whose
// status is `status`. The copy takes its name only once it is complete: a failure leaves no
// partial file and an old `to` as it was. With `durable` it has reached the disk on return.
bool CopyEntry(const Path& from, const EntryStatus& status, const Path& to, Placement placement, bool durable);

// Moves a file or link to another volume: a complete, durable copy, then the source goes. When
// the source cannot be removed, a copy made beside no old entry is taken back.
bool MoveEntryAcross(const Path& from, const EntryStatus& status, const Path& to, Placement placement);

// The bytes of the volume that holds `path`: free to this user, in all, and free; and the files
// and folders it still lets this user make, where it limits their number.
struct VolumeSpace {
    std::uint64_t freeToCaller = 0;
    std::uint64_t total = 0;
    std::uint64_t free = 0;
    std::optional<std::uint64_t> freeEntries;
};
// None, with the last error set, when the volume cannot tell.
std::optional<VolumeSpace> SpaceOf(const Path& path);

// Gives the folder `to` the attributes and last-write time of `from`, as `status` had them.
bool CopyFolderAttributes(const Path& from, const EntryStatus& status, const Path& to);

}  // namespace win32::host
