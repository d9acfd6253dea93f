// GetFullPathNameW on Linux hosts: Windows' rules for the last name, then the drive mapping's resolution of the rest.
#include "win32/FinalPath.h"

#include "win32/DriveMapping.h"
#include "win32/LastError.h"
#include "win32/common/PathSeparators.h"
#include "win32/posix/HostErrors.h"

namespace win32 {

namespace {

using common::IsSeparator;

bool IsDots(const WideString& name) { return name == u"." || name == u".."; }

// `path` with the dots that Windows drops as it opens a name: all the dots and blanks that end its
// last name, and one dot that ends each folder's name ("b.\\" is the folder b). A name of "."
// or ".." is a step of the path; a path that ends in a separator names a folder whose name keeps
// its blanks.
WideString WithoutDroppedDots(const WideString& path)
{
    WideString result;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = start;
        while (end < path.size() && !IsSeparator(path[end])) ++end;
        WideString name = path.substr(start, end - start);
        const bool last = end == path.size();
        if (!IsDots(name)) {
            if (last) {
                while (!name.empty() && (name.back() == u'.' || name.back() == u' ')) name.pop_back();
            } else if (name.ends_with(u'.')) {
                name.pop_back();
            }
        }
        result += name;
        if (!last) result += path[end];
        start = end + 1;
    }
    return result;
}

}  // namespace

WideString GetFullPathNameW(const WideString& path)
{
    const auto host = WindowsPathToHost(WithoutDroppedDots(path));
    if (!host) {
        posix::FailForPath(path);
        return {};
    }
    // A host path outside every drive has no Windows form: "Z:\\..." would name another entry.
    const auto named = WindowsPathNaming(*host);
    if (!named) {
        posix::FailWith(ErrorBadPathname);
        return {};
    }
    // A folder named with a separator at its end keeps it, as Windows keeps it.
    const WideString& full = *named;
    return IsSeparator(path.back()) && !IsSeparator(full.back()) ? full + u"\\" : full;
}

}  // namespace win32
