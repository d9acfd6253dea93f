// Symbolic links on Windows hosts: CreateSymbolicLinkW without privileges, checked, since Wine 8 says it
// made one and makes nothing.
#include "Links.h"

#include <windows.h>

namespace testing_support {

namespace fs = std::filesystem;

namespace {

// Makes symbolic links for tests and reads each one back, because a reported success is not proof
// of a link. Both public makers first ask LinksAvailable, which tries one folder link, and throw
// NoLinksHere when either step fails.
bool Make(const fs::path& target, const fs::path& link, bool folder)
{
    DWORD flags = SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE;
    if (folder) flags |= SYMBOLIC_LINK_FLAG_DIRECTORY;
    if (::CreateSymbolicLinkW(link.wstring().c_str(), target.wstring().c_str(), flags) == FALSE) return false;
    const DWORD attributes = ::GetFileAttributesW(link.wstring().c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

}  // namespace

bool LinksAvailable()
{
    // The probe runs once per process, and later calls reuse its answer.
    static const bool available = [] {
        const fs::path probe = fs::temp_directory_path() / "tamborels-link-probe";
        std::error_code error;
        // A probe left by an earlier run would make the creation fail and look like missing
        // support.
        fs::remove(probe, error);
        const bool made = Make(fs::temp_directory_path(), probe, true);
        ::RemoveDirectoryW(probe.wstring().c_str());
        return made;
    }();
    return available;
}

void MakeLink(const fs::path& target, const fs::path& link)
{
    if (!LinksAvailable() || !Make(target, link, false)) throw NoLinksHere();
}

void MakeFolderLink(const fs::path& target, const fs::path& link)
{
    if (!LinksAvailable() || !Make(target, link, true)) throw NoLinksHere();
}

}  // namespace testing_support
