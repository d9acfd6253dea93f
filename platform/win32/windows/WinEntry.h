// What the Windows services learn of one entry: opened without following a link, its status, a link's target.
#pragma once

#include "win32/SameFile.h"
#include "win32/Win32Types.h"
#include "win32/windows/Handle.h"

#include <optional>
#include <string>

namespace win32::windows {

// `path` as the API takes it: as given, or, past the old path limit or for an entry whose name
// Windows reads as a device, in full with the "\\?\" prefix that lifts the limit and the device
// names.
std::wstring ApiPath(const std::wstring& path);

// Opens the entry itself (a link, not what it leads to, unless `follow`), folders too, with
// `access` and every kind of sharing.
UniqueHandle OpenEntry(const std::wstring& path, ::DWORD access, bool follow = false);

struct WinStatus {
    ::DWORD attributes = 0;
    FileIdentity identity;
    std::uint64_t size = 0;
    FILETIME creation{};
    FILETIME lastAccess{};
    FILETIME lastWrite{};
};

// The status of the entry itself; none, with the last error set, when it cannot be read.
std::optional<WinStatus> EntryStatus(const std::wstring& path, bool follow = false);

// The path that the link at `path` leads to, as it was written; none when it is no link.
std::optional<std::wstring> LinkTarget(const std::wstring& path);

// Our attribute word of an entry with the system's `attributes`: the bits the setup speaks
// of, faNormal when none of them is set.
DWORD AttributeWord(::DWORD attributes);

}  // namespace win32::windows
