// Copy machinery of the POSIX file services: copies that appear only when complete, moves that never replace.
#pragma once

#include <sys/stat.h>

#include <string>

namespace win32::posix {

// How a finished copy takes its final name.
enum class Placement {
    KeepExisting,     // fails (EEXIST) when the name exists, without a moment's window
    ReplaceExisting,  // one rename over an existing file or link
};

// Copies the regular file open as `source`, whose status is `status`, to the host path
// `destination`: its content, mode, last-write time and user.DOSATTRIB record. The copy
// is written unnamed (or under a temporary name) in the destination folder and takes its
// name only once complete, so a failure leaves no partial file and an old destination as
// it was. With `durable`, the copy and its folder reach the disk before this returns.
bool CopyOpenFile(int source, const struct stat& status, const std::string& destination, Placement placement,
                  bool durable);

// Copies the entry at `source`, whose own status (not followed) is `status`: a regular
// file as CopyOpenFile does, a link as a link to the same target. Anything else fails.
bool CopyEntry(const std::string& source, const struct stat& status, const std::string& destination,
               Placement placement, bool durable);

// Moves a file or link to another file system: a complete, durable copy first, then the
// source is removed. When the source cannot be removed, a copy made beside no old file is
// taken back, so the move either happened or did not.
bool MoveEntryAcross(const std::string& source, const struct stat& status, const std::string& destination,
                     Placement placement);

// rename that fails with EEXIST when `to` exists, also where the file system refuses
// RENAME_NOREPLACE.
bool RenameNoReplace(const std::string& from, const std::string& to);

// Gives the folder `destination` the mode, last-write time and user.DOSATTRIB record of
// the folder `source`, whose status is `status`.
bool CopyFolderAttributes(const std::string& source, const struct stat& status, const std::string& destination);

}  // namespace win32::posix
