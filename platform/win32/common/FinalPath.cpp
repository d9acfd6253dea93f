// FinalPathOf: the host's full path, the stream part cut off, then each link followed until none is left.
#include "win32/FinalPath.h"

#include "win32/ExtendedPath.h"
#include "win32/LastError.h"
#include "win32/common/HostFiles.h"
#include "win32/common/PathSeparators.h"

namespace win32 {

namespace {

// As many links as Linux follows in one path before it gives up.
constexpr int MostLinks = 40;

using common::IsSeparator;

// The start of the last name of a path: after its last separator, or after the drive of "D:name".
std::size_t LastNameStart(const WideString& path)
{
    std::size_t start = path.size();
    while (start > 0 && !IsSeparator(path[start - 1])) --start;
    return start == 0 && path.size() >= 2 && path[1] == u':' ? 2 : start;
}

// A path without the stream its last name may name: NTFS keeps a file's streams under the
// file's own name, so that "name:stream" and "name::$DATA" are written into the file "name".
// The dots and blanks before the colon go as Windows drops them at the end of any name.
WideString WithoutStreamPart(const WideString& path)
{
    const std::size_t colon = path.find(u':', LastNameStart(path));
    if (colon == WideString::npos) return path;
    std::size_t end = colon;
    while (end > LastNameStart(path) && (path[end - 1] == u'.' || path[end - 1] == u' ')) --end;
    return path.substr(0, end);
}

}  // namespace

std::optional<WideString> FinalPathOf(const WideString& path)
{
    const WideString full = GetFullPathNameW(WithoutStreamPart(path));
    if (full.empty()) return std::nullopt;
    auto current = host::HostPathOf(full);
    if (!current) return std::nullopt;
    for (int link = 0; link <= MostLinks; ++link) {
        // Every link that leads somewhere is resolved here; one that is left leads to no entry yet.
        const host::Path resolved = host::Canonical(*current);
        auto onward = host::LinkTargetOf(resolved);
        if (!onward) {
            const auto windows = host::ReachingWindowsPathOf(resolved);
            if (!windows) return std::nullopt;
            return WithoutExtendedLengthPrefix(*windows);
        }
        current = std::move(onward);
    }
    SetLastError(ErrorCantResolveFilename);
    return std::nullopt;
}

}  // namespace win32
