// The shared logic's file primitives on Windows hosts: the Win32 wide API, reparse points never followed.
#include "win32/common/HostFiles.h"

#include "win32/CaseFolding.h"
#include "win32/LastError.h"
#include "win32/common/PathSeparators.h"
#include "win32/windows/WinEntry.h"
#include "win32/windows/WinText.h"

#include <windows.h>

#include <atomic>
#include <cstdio>

namespace win32::host {

using windows::ApiPath;
using common::IsSeparator;
using windows::UniqueHandle;

namespace {

// Where the last name of `path` begins: after its last separator or its drive's ":".
std::size_t NameStart(const Path& path)
{
    const std::size_t cut = path.find_last_of(L"\\/:");
    return cut == Path::npos ? 0 : cut + 1;
}

bool Fail(::DWORD code)
{
    ::SetLastError(code);
    return false;
}

// A name beside `destination` that no other copy uses, for a copy that is not complete yet.
Path TemporaryBeside(const Path& destination)
{
    static std::atomic<unsigned> counter{0};
    wchar_t name[64];
    std::swprintf(name, 64, L".tamborels-%lu-%u.tmp", static_cast<unsigned long>(::GetCurrentProcessId()),
                  counter++);
    return Join(FolderOf(destination), name);
}

// Removes the entry a copy left under a temporary name, keeping the error that ended the copy.
void RemoveTemporary(const Path& path, bool folder)
{
    const ::DWORD error = ::GetLastError();
    if (folder) {
        ::RemoveDirectoryW(ApiPath(path).c_str());
    } else {
        ::DeleteFileW(ApiPath(path).c_str());
    }
    ::SetLastError(error);
}

bool Flush(const Path& path)
{
    const UniqueHandle entry = windows::OpenEntry(path, GENERIC_WRITE);
    return entry.Valid() && ::FlushFileBuffers(entry.Get()) != FALSE;
}

bool CopyLink(const Path& from, const Path& to)
{
    const auto target = windows::LinkTarget(from);
    if (!target) return false;
    const auto status = windows::EntryStatus(from);
    if (!status) return false;
    ::DWORD flags = SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE;
    if ((status->attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) flags |= SYMBOLIC_LINK_FLAG_DIRECTORY;
    return ::CreateSymbolicLinkW(ApiPath(to).c_str(), target->c_str(), flags) != FALSE;
}

}  // namespace

std::optional<Path> HostPathOf(const WideString& windowsPath)
{
    if (windowsPath.empty()) {
        Fail(ERROR_PATH_NOT_FOUND);
        return std::nullopt;
    }
    return Path(windows::ApiText(windowsPath));
}

WideString WindowsNameOf(const Path& name) { return windows::FromApi(name.c_str(), name.size()); }

WideString WindowsPathOf(const Path& path) { return WindowsNameOf(path); }

// Every path of a Windows host is a Windows path.
std::optional<WideString> ReachingWindowsPathOf(const Path& path) { return WindowsPathOf(path); }

Path Join(const Path& folder, const Path& name)
{
    if (folder.empty() || IsSeparator(folder.back())) return folder + name;
    return folder + L'\\' + name;
}

Path NameOf(const Path& path) { return path.substr(NameStart(WithoutTrailingSeparators(path))); }

Path FolderOf(const Path& path)
{
    const Path entry = WithoutTrailingSeparators(path);
    const std::size_t start = NameStart(entry);
    if (start == 0) return L".";
    // A root keeps its separator ("C:\\"); any other folder loses it.
    return WithoutTrailingSeparators(entry.substr(0, start));
}

Path WithoutTrailingSeparators(const Path& path)
{
    Path trimmed = path;
    while (trimmed.size() > 1 && IsSeparator(trimmed.back()) && trimmed[trimmed.size() - 2] != L':') trimmed.pop_back();
    return trimmed;
}

Path Canonical(const Path& path)
{
    Path existing = WithoutTrailingSeparators(path);
    Path rest;
    for (;;) {
        const UniqueHandle entry = windows::OpenEntry(existing, FILE_READ_ATTRIBUTES, true);
        if (entry.Valid()) {
            wchar_t resolved[32768];
            const ::DWORD length = ::GetFinalPathNameByHandleW(entry.Get(), resolved, 32768, FILE_NAME_NORMALIZED);
            if (length > 0 && length < 32768) {
                const Path canonical(resolved, length);
                return rest.empty() ? canonical : Join(canonical, rest);
            }
        }
        const Path folder = FolderOf(existing);
        if (folder == existing || folder == L".") return path;
        rest = rest.empty() ? NameOf(existing) : Join(NameOf(existing), rest);
        existing = folder;
    }
}

std::optional<Path> LinkTargetOf(const Path& path)
{
    const auto status = windows::EntryStatus(path, false);
    if (!status || (status->attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) return std::nullopt;
    auto target = windows::LinkTarget(path);
    if (!target) return std::nullopt;
    // The kernel's form of a target ("\??\C:\...") is the long form of the same path.
    if (target->starts_with(L"\\??\\")) return L"\\\\?\\" + target->substr(4);
    // A target from a root ("C:\...", "\\server\...") stands as it is; any other lies beside the link.
    const bool fromRoot = (target->size() >= 2 && (*target)[1] == L':') || (!target->empty() && IsSeparator(target->front()));
    return fromRoot ? *target : Join(FolderOf(path), *target);
}

bool IsWithin(const Path& inner, const Path& outer)
{
    // Names compare without regard to case, as the file system does.
    if (inner.size() < outer.size()) return false;
    for (std::size_t i = 0; i < outer.size(); ++i) {
        if (UpperCaseUnit(static_cast<char16_t>(inner[i])) != UpperCaseUnit(static_cast<char16_t>(outer[i])))
            return false;
    }
    return inner.size() == outer.size() || IsSeparator(outer.back()) || IsSeparator(inner[outer.size()]);
}

std::optional<EntryStatus> StatusOf(const Path& path, Links links)
{
    const auto status = windows::EntryStatus(path, links == Links::Followed);
    if (!status) return std::nullopt;
    EntryStatus entry;
    entry.kind = (status->attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 ? Kind::Link
                 : (status->attributes & FILE_ATTRIBUTE_DIRECTORY) != 0   ? Kind::Folder
                                                                          : Kind::File;
    entry.identity = status->identity;
    entry.size = status->size;
    entry.attributes = status->attributes;
    entry.lastWriteTime =
        (static_cast<std::uint64_t>(status->lastWrite.dwHighDateTime) << 32) | status->lastWrite.dwLowDateTime;
    return entry;
}

std::optional<Kind> TargetKindOf(const Path& path)
{
    const auto status = windows::EntryStatus(path, true);
    if (!status) return std::nullopt;
    return (status->attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? Kind::Folder : Kind::File;
}

DWORD AttributesOf(const Path&, const EntryStatus& status) { return windows::AttributeWord(status.attributes); }

DWORD OwnAttributesOf(const Path& path, const EntryStatus& status) { return AttributesOf(path, status); }

namespace {

// What a find data tells of its entry, as a listing gives it.
ListedEntry ListedOf(const WIN32_FIND_DATAW& found)
{
    const bool mayBeFolder = (found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0;
    // A link's find data gives the size of no content of its own.
    const bool link = (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    const std::uint64_t size = mayBeFolder || link ? 0 : (std::uint64_t{found.nFileSizeHigh} << 32) | found.nFileSizeLow;
    return {found.cFileName, mayBeFolder, windows::AttributeWord(found.dwFileAttributes), size};
}

class HostFolderStream : public FolderStream {
public:
    // `search` found `first` already; an invalid one stands for an empty folder.
    HostFolderStream(HANDLE search, const WIN32_FIND_DATAW& first) : search_(search), found_(first), pending_(search_.Valid()) {}

    std::optional<ListedEntry> Next() override
    {
        for (;;) {
            if (!pending_) {
                if (!search_.Valid()) {
                    ::SetLastError(ERROR_NO_MORE_FILES);
                    return std::nullopt;
                }
                if (::FindNextFileW(search_.Get(), &found_) == FALSE) return std::nullopt;
            }
            pending_ = false;
            const Path name = found_.cFileName;
            if (name != L"." && name != L"..") return ListedOf(found_);
        }
    }

private:
    windows::UniqueFind search_;
    WIN32_FIND_DATAW found_;
    bool pending_;
};

}  // namespace

std::optional<std::vector<ListedEntry>> ListFolder(const Path& folder)
{
    WIN32_FIND_DATAW found{};
    const windows::UniqueFind search(::FindFirstFileExW(ApiPath(Join(folder, L"*")).c_str(), FindExInfoBasic, &found,
                                                        FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH));
    std::vector<ListedEntry> entries;
    if (!search.Valid()) {
        if (::GetLastError() == ERROR_FILE_NOT_FOUND) return entries;
        return std::nullopt;
    }
    do {
        const Path name = found.cFileName;
        if (name == L"." || name == L"..") continue;
        entries.push_back(ListedOf(found));
    } while (::FindNextFileW(search.Get(), &found) != FALSE);
    if (::GetLastError() != ERROR_NO_MORE_FILES) return std::nullopt;
    return entries;
}

std::unique_ptr<FolderStream> OpenFolderStream(const Path& folder)
{
    WIN32_FIND_DATAW found{};
    const HANDLE search = ::FindFirstFileExW(ApiPath(Join(folder, L"*")).c_str(), FindExInfoBasic, &found,
                                             FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
    // An empty folder lists nothing: a stream that finds no more at its first look.
    if (search == INVALID_HANDLE_VALUE && ::GetLastError() != ERROR_FILE_NOT_FOUND) return nullptr;
    return std::make_unique<HostFolderStream>(search, found);
}

// A file whose deletion is pending, or that a holder keeps from being opened for deletion, is refused
// with access denied until the holder lets go.
bool HoldersDenyAccess() { return true; }

bool MakeFolder(const Path& path) { return ::CreateDirectoryW(ApiPath(path).c_str(), nullptr) != FALSE; }

bool RemoveFolder(const Path& path) { return ::RemoveDirectoryW(ApiPath(path).c_str()) != FALSE; }

bool Rename(const Path& from, const Path& to, Placement placement)
{
    // Without MOVEFILE_COPY_ALLOWED a move to another volume fails with ERROR_NOT_SAME_DEVICE.
    const ::DWORD flags = placement == Placement::ReplaceExisting ? MOVEFILE_REPLACE_EXISTING : 0;
    return ::MoveFileExW(ApiPath(from).c_str(), ApiPath(to).c_str(), flags) != FALSE;
}

bool CopyEntry(const Path& from, const EntryStatus& status, const Path& to, Placement placement, bool durable)
{
    // Written under a temporary name beside its destination, and named only once complete.
    const Path pending = TemporaryBeside(to);
    const bool link = status.kind == Kind::Link;
    const bool copied =
        link ? CopyLink(from, pending)
             : ::CopyFileExW(ApiPath(from).c_str(), ApiPath(pending).c_str(), nullptr, nullptr, nullptr,
                             COPY_FILE_FAIL_IF_EXISTS) != FALSE;
    if (!copied) return false;
    const bool folderLink = link && (status.attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    if ((durable && !link && !Flush(pending)) || !Rename(pending, to, placement)) {
        RemoveTemporary(pending, folderLink);
        return false;
    }
    return true;
}

bool MoveEntryAcross(const Path& from, const EntryStatus& status, const Path& to, Placement placement)
{
    // Durable, because the source is about to go: after a power loss, the copy must be there.
    if (!CopyEntry(from, status, to, placement, true)) return false;
    const bool folderLink = status.kind == Kind::Link && (status.attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    const bool removed = folderLink ? ::RemoveDirectoryW(ApiPath(from).c_str()) != FALSE
                                    : ::DeleteFileW(ApiPath(from).c_str()) != FALSE;
    if (removed) return true;
    if (placement == Placement::KeepExisting) RemoveTemporary(to, folderLink);
    return false;
}

std::optional<VolumeSpace> SpaceOf(const Path& path)
{
    ULARGE_INTEGER freeToCaller{};
    ULARGE_INTEGER total{};
    ULARGE_INTEGER free{};
    // The folder itself, with the separator at its end that a share's root needs.
    if (::GetDiskFreeSpaceExW(ApiPath(Join(path, L"")).c_str(), &freeToCaller, &total, &free) == FALSE) {
        return std::nullopt;
    }
    // No free entries: Windows volumes limit the number of files by their space alone.
    return VolumeSpace{freeToCaller.QuadPart, total.QuadPart, free.QuadPart, std::nullopt};
}

bool CopyFolderAttributes(const Path&, const EntryStatus& status, const Path& to)
{
    const ::DWORD settable = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE;
    {
        const UniqueHandle folder = windows::OpenEntry(to, FILE_WRITE_ATTRIBUTES);
        FILETIME lastWrite{static_cast<::DWORD>(status.lastWriteTime), static_cast<::DWORD>(status.lastWriteTime >> 32)};
        if (!folder.Valid() || ::SetFileTime(folder.Get(), nullptr, nullptr, &lastWrite) == FALSE) return false;
    }
    const ::DWORD attributes = status.attributes & settable;
    return ::SetFileAttributesW(ApiPath(to).c_str(), attributes == 0 ? FILE_ATTRIBUTE_NORMAL : attributes) != FALSE;
}

}  // namespace win32::host
