// Wide path pieces and existence tests.
#include "tnt/TntSysUtils.h"

#include "win32/CaseFolding.h"
#include "win32/FileAttributes.h"
#include "win32/FileSearch.h"

namespace {

// Index just past the last "\" or ":", 0 when there is none.
std::size_t NameStart(const WideString& path)
{
    // In "C:\a\b.txt" the last delimiter is at 4, so the name starts at 5.
    const std::size_t delimiter = path.find_last_of(u"\\:");
    return delimiter == WideString::npos ? 0 : delimiter + 1;
}

}  // namespace

WideString WideExtractFileName(const WideString& path) { return path.substr(NameStart(path)); }

// Cuts where WideExtractFileName starts, so the two results joined give the path back.
WideString WideExtractFilePath(const WideString& path) { return path.substr(0, NameStart(path)); }

WideString WideExtractFileExt(const WideString& path)
{
    const std::size_t dot = path.rfind(u'.');
    // A dot in a folder's name does not count: in "C:\a.b\c" it stands at 4, before the name's
    // start at 7.
    if (dot == WideString::npos || dot < NameStart(path)) return {};
    return path.substr(dot);
}

WideString WideExtractFileNameWithoutExt(const WideString& path)
{
    const WideString name = WideExtractFileName(path);
    // Only the last extension goes: "a.tar.gz" keeps 8 - 3 = 5 units, "a.tar".
    return name.substr(0, name.size() - WideExtractFileExt(name).size());
}

WideString WideIncludeTrailingBackslash(const WideString& path)
{
    // The empty test comes first because back() needs at least one unit.
    if (!path.empty() && path.back() == u'\\') return path;
    return path + u'\\';
}

WideString WideExcludeTrailingBackslash(const WideString& path)
{
    if (!path.empty() && path.back() == u'\\') return path.substr(0, path.size() - 1);
    return path;
}

bool WideFileExists(const WideString& path)
{
    win32::FindHandle search;
    win32::TSearchRec entry;
    // The entry's attributes are looked at only once the search has succeeded.
    return win32::FindFirst(path, win32::faAnyFile, search, entry) && (entry.Attr & win32::faDirectory) == 0;
}

bool WideDirectoryExists(const WideString& path)
{
    const win32::DWORD attributes = win32::GetFileAttributesW(path);
    // The invalid value has every bit set, so the folder bit alone would make a missing path a
    // folder.
    return attributes != win32::InvalidFileAttributes && (attributes & win32::faDirectory) != 0;
}

bool WideSameText(const WideString& a, const WideString& b)
{
    // Equal lengths keep b[i] in range below.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (win32::UpperCaseUnit(a[i]) != win32::UpperCaseUnit(b[i])) return false;
    }
    return true;
}
