// Folder enumeration: find first / next / close over a wide pattern with an attribute mask.
#pragma once

#include "base/WideString.h"
#include "win32/Win32Types.h"

#include <cstdint>
#include <memory>

namespace win32 {

struct TSearchRec {
    WideString Name;  // the entry's name alone
    DWORD Attr = 0;   // its attribute word, as GetFileAttributesW reads it
    // The bytes of a file's content, as WIN32_FIND_DATA gives them; 0 for a folder or a link.
    std::uint64_t Size = 0;
};

class FindHandle {
public:
    FindHandle();
    FindHandle(FindHandle&&) noexcept;
    FindHandle& operator=(FindHandle&&) noexcept;
    ~FindHandle();

    class Search;

private:
    friend bool FindFirst(const WideString&, DWORD, FindHandle&, TSearchRec&);
    friend bool FindFirstFolders(const WideString&, DWORD, FindHandle&, TSearchRec&);
    friend bool FindFirstKinds(const WideString&, DWORD, FindHandle&, TSearchRec&);
    friend bool FindNext(FindHandle&, TSearchRec&);
    friend void FindClose(FindHandle&);
    std::unique_ptr<Search> search_;
};

// Starts a search of the folder part of `pattern` for the names that its last part
// matches by the rules of Windows searches: "*" any run, "?" one character, letters
// without regard to case, "*.*" every name, and the DOS rules Windows keeps: a
// pattern ending in "." takes names without an extension ("*." finds "a"), ".*" may
// take an empty extension ("aa*.*" finds "aa"), "?"s before a "." or the end may
// take nothing ("??." finds "a" and "aa"). A last part without wildcards looks up
// that one entry. Plain files are always delivered; an entry with the hidden,
// system, volume or folder bit only when that bit is in `attributeMask`. In a
// folder search "." and ".." come first when the pattern takes them, except in a
// drive's root, which has neither: the folder itself and its real parent, with the
// attributes of those folders, never a reparse point, whatever links led there.
// The other names come in the order an NTFS folder lists them, on both hosts: by
// their upper case (UpperCaseUnit), compared as ordinal UTF-16 units, so "Z" before
// "_" before "a"; on Linux, names alike in upper case (case twins) then by their own
// units, "A" before "a". Windows gives the file system's own order, which is that on
// NTFS and the order of creation on FAT and exFAT.
// False, with the handle closed and the last error set, when nothing is found;
// otherwise `entry` holds the first entry and the handle stays open until FindClose
// or its destruction.
bool FindFirst(const WideString& pattern, DWORD attributeMask, FindHandle& handle, TSearchRec& entry);

// FindFirst that may leave out entries that are not folders, as FindFirstFileExW does
// with FindExSearchLimitToDirectories, in FindFirst's order. The limit is advisory: the
// caller still tests faDirectory. Here the types the host's folder listing gives pass
// over plain files without reading their attributes.
bool FindFirstFolders(const WideString& pattern, DWORD attributeMask, FindHandle& handle, TSearchRec& entry);

// FindFirst for a walk that needs of each entry only its kind and size, reading the folder as it goes
// (a folder of a million names is never held whole): its attribute word holds
// the bits that the entry's own status gives (folder, link, read-only; on Linux hidden for a name
// that begins with a dot), not those that Linux keeps beside the entry (hidden, system, archive,
// in an extended attribute), which a walk of many thousand entries would read one by one. The mask
// must take hidden and system entries alike (faHidden and faSysFile in it): otherwise it fails with
// ErrorInvalidParameter. On Windows, whose listing carries every bit, it is FindFirst.
// Its names come in the file system's own order, on Linux readdir's (by creation, by hash),
// not FindFirst's: sorting would hold the folder whole. A caller must not depend on it.
bool FindFirstKinds(const WideString& pattern, DWORD attributeMask, FindHandle& handle, TSearchRec& entry);

// The next entry; false at the end, with ErrorNoMoreFiles, or where the folder cannot be read on,
// with another last error: a caller that must see every entry tells the two apart (ListedToTheEnd).
bool FindNext(FindHandle& handle, TSearchRec& entry);

// Whether the FindNext that just returned false reached the end of the folder, rather than an error.
bool ListedToTheEnd();

// Ends the search; harmless on a closed handle.
void FindClose(FindHandle& handle);

}  // namespace win32
