// A seam for tests: file services failing with an error of the test's choice, a small free space or few free
// file entries, files renumbered, a file that grows as it is opened, a hidden window station.
#pragma once

#include "base/WideString.h"
#include "win32/SameFile.h"
#include "win32/Win32Types.h"

#include <cstdint>
#include <optional>

namespace win32 {

// The services whose calls the seam can make fail, each at the host primitive that does the work.
enum class FileService {
    Move,          // MoveFileW, MoveFileExW, and the shell's renames and moves
    Copy,          // CopyFileW, and the shell's copies
    Delete,        // DeleteFileW
    RemoveFolder,  // RemoveDirectoryW, and the shell's removal of a moved folder
    OpenExclusive, // CanOpenExclusively
    MoveCheck,     // CanMoveNow
    Read,          // the archive reader's open of an archive
    LockFolder,    // LockFolderW, which is never retried
    StartProgram,  // ProgramWouldStart, as a policy or a virus scanner refuses a start
    WaitForProcess, // WaitForSingleObject and GetExitCodeProcess, as for a handle the system no longer honours
    Write,          // an output file's Write, which takes half of its bytes first, as a volume that runs full,
                    // and its Flush
    List,           // FindNext, as a folder whose listing stops before its end (a share that drops)
};

// The next `count` calls of `service` fail with `error` before they reach the host, as if a
// holder had made them fail; a count of 0 ends what is left of an earlier one.
void FailNextCalls(FileService service, int count, DWORD error);

// The next `skip` calls of `service` reach the host as usual, then the `count` calls after them fail
// as FailNextCalls makes them fail: a step in the middle of a series, the later ones free again.
// Every try counts, each retry that waits out a holder too. FailNextCalls(service, count, error) is
// FailCallsAfter(service, 0, count, error); either ends what is left of an earlier one.
void FailCallsAfter(FileService service, int skip, int count, DWORD error);

// How many of the failures planted for `service` have not been met yet: 0 once its calls have met
// every one, or when none is planted; so a test that fails the nth call knows when a run made fewer.
int PlantedFailuresLeft(FileService service);

// From now on GetDiskFreeSpaceExW reports `bytes` free to the caller, whatever the volume holds,
// as a volume that is nearly full would; none gives the volume's own figures again.
void ReportFreeSpace(std::optional<std::uint64_t> bytes);

// From now on GetFreeFileEntries reports `entries` more files and folders, whatever the volume
// holds, as a volume whose file table is nearly full would; none gives the volume's own answer again.
void ReportFreeFileEntries(std::optional<std::uint64_t> entries);

// From now on the file at `path` (links followed) reads with the 64-bit index `index` and the 128-bit
// id `id` (none: a volume that gives no such id), as another file system might number it: two files
// with one 64-bit index, as on ReFS, or an index of zero, as on FAT. False, with the last error set,
// when nothing is there. ClearReportedFileIndexes gives every file its own numbers again.
bool ReportFileIndex(const WideString& path, std::uint64_t index, const std::optional<FileId128>& id);
void ClearReportedFileIndexes();

// The next open of the file at `path` for its content (OpenFileContent) takes `size` for its size,
// whatever it holds, as if another program wrote on in it just after its size was read; the open
// after it reads the file's own size again. False, with the last error set, when nothing is there.
bool ReportSizeAtNextOpen(const WideString& path, std::uint64_t size);

// While `hidden`, ProcessWindowStationVisible says no, as in a service or a run as SYSTEM in session 0;
// false gives the host's own answer again.
void HideWindowStation(bool hidden);

}  // namespace win32
