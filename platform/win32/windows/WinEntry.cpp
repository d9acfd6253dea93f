// Entries on Windows hosts: opened with backup semantics and the reparse point itself, read through the handle.
#include "win32/windows/WinEntry.h"

#include "win32/ExtendedPath.h"
#include "win32/common/DeviceNames.h"
#include "win32/common/ReportedIdentity.h"
#include "win32/windows/WinText.h"

#include <winioctl.h>

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <vector>

namespace win32::windows {

namespace {

// The layout of the reparse data of a symbolic link or a junction, as the kernel hands it out.
struct ReparseHeader {
    ULONG tag;
    USHORT dataLength;
    USHORT reserved;
};
struct LinkReparseData {
    USHORT substituteNameOffset;
    USHORT substituteNameLength;
    USHORT printNameOffset;
    USHORT printNameLength;
};

// `path` made absolute by the system's rules; empty when it cannot be.
std::wstring FullPath(const std::wstring& path)
{
    std::vector<wchar_t> full(path.size() + MAX_PATH);
    const ::DWORD length = ::GetFullPathNameW(path.c_str(), static_cast<::DWORD>(full.size()), full.data(), nullptr);
    if (length == 0 || length >= full.size()) return {};
    return std::wstring(full.data(), length);
}

std::wstring ExtendedForm(const std::wstring& full)
{
    const WideString extended = ExtendedLengthForm(FromApi(full.c_str(), full.size()));
    return std::wstring(ApiText(extended), extended.size());
}

// A name that Windows reads as a device (CONOUT$, COM1, and before Windows 11 NUL.txt) opens the
// device, whatever folder it lies in; through the prefix it names the entry of that folder, which
// another system may have made and which must be as removable as any other. The extended form of
// such an entry's path; none for any other path.
std::optional<std::wstring> DeviceNamedEntry(const std::wstring& path)
{
    const std::size_t separator = path.find_last_of(L"\\/");
    const bool inAFolder = separator != std::wstring::npos && separator > 0 && path.rfind(L"\\\\", 0) != 0;
    if (!inAFolder) return std::nullopt;
    const std::wstring name = path.substr(separator + 1);
    // Our list and a colon only pick the names worth asking the system about, which alone knows what
    // it opens: the list holds names that this Windows may no longer read as devices, and the
    // system may read a stream's name ("notes:NUL") or a name before a colon ("NUL:") as one.
    const bool mayBeADevice =
        common::DeviceName(FromApi(name.c_str(), name.size())) || name.find(L':') != std::wstring::npos;
    if (!mayBeADevice || FullPath(path).rfind(L"\\\\.\\", 0) != 0) return std::nullopt;
    const std::wstring folder = FullPath(path.substr(0, separator + 1));
    if (folder.empty()) return std::nullopt;
    return ExtendedForm(folder + (folder.back() == L'\\' ? L"" : L"\\") + name);
}

// The identity of the entry open on `handle`: the 128-bit id where the volume gives one, which is
// unique on ReFS where the 64-bit index is not; else the 64-bit index alone.
FileIdentity IdentityOf(HANDLE handle, const BY_HANDLE_FILE_INFORMATION& information)
{
    FileIdentity identity;
    identity.volume = information.dwVolumeSerialNumber;
    identity.index = (static_cast<std::uint64_t>(information.nFileIndexHigh) << 32) | information.nFileIndexLow;
    FILE_ID_INFO ids{};
    if (::GetFileInformationByHandleEx(handle, FileIdInfo, &ids, sizeof ids) != FALSE) {
        identity.volume = ids.VolumeSerialNumber;
        FileId128 id{};
        std::copy(std::begin(ids.FileId.Identifier), std::end(ids.FileId.Identifier), id.begin());
        identity.id = id;
    }
    return identity;
}

}  // namespace

std::wstring ApiPath(const std::wstring& path)
{
    if (path.rfind(L"\\\\?\\", 0) == 0) return path;
    if (auto entry = DeviceNamedEntry(path)) return *entry;
    if (path.size() < LongestPlainPath) return path;
    const std::wstring full = FullPath(path);
    return full.empty() ? path : ExtendedForm(full);
}

UniqueHandle OpenEntry(const std::wstring& path, ::DWORD access, bool follow)
{
    const ::DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | (follow ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
    return UniqueHandle(::CreateFileW(ApiPath(path).c_str(), access,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                      flags, nullptr));
}

std::optional<WinStatus> EntryStatus(const std::wstring& path, bool follow)
{
    const UniqueHandle entry = OpenEntry(path, FILE_READ_ATTRIBUTES, follow);
    BY_HANDLE_FILE_INFORMATION information{};
    if (!entry.Valid() || ::GetFileInformationByHandle(entry.Get(), &information) == FALSE) return std::nullopt;
    WinStatus status;
    status.attributes = information.dwFileAttributes;
    status.identity = common::AsReported(IdentityOf(entry.Get(), information));
    status.size = (static_cast<std::uint64_t>(information.nFileSizeHigh) << 32) | information.nFileSizeLow;
    status.creation = information.ftCreationTime;
    status.lastAccess = information.ftLastAccessTime;
    status.lastWrite = information.ftLastWriteTime;
    return status;
}

std::optional<std::wstring> LinkTarget(const std::wstring& path)
{
    const UniqueHandle entry = OpenEntry(path, FILE_READ_ATTRIBUTES);
    if (!entry.Valid()) return std::nullopt;
    std::vector<std::byte> buffer(MAXIMUM_REPARSE_DATA_BUFFER_SIZE);
    ::DWORD returned = 0;
    if (::DeviceIoControl(entry.Get(), FSCTL_GET_REPARSE_POINT, nullptr, 0, buffer.data(),
                          static_cast<::DWORD>(buffer.size()), &returned, nullptr) == FALSE) {
        return std::nullopt;
    }
    const auto* header = reinterpret_cast<const ReparseHeader*>(buffer.data());
    const auto* link = reinterpret_cast<const LinkReparseData*>(buffer.data() + sizeof(ReparseHeader));
    // A symbolic link carries a flags word before its names; a junction does not.
    std::size_t names = sizeof(ReparseHeader) + sizeof(LinkReparseData);
    if (header->tag == IO_REPARSE_TAG_SYMLINK) {
        names += sizeof(ULONG);
    } else if (header->tag != IO_REPARSE_TAG_MOUNT_POINT) {
        return std::nullopt;
    }
    const auto* text = reinterpret_cast<const wchar_t*>(buffer.data() + names);
    // The print name is the target as it was written; the substitute name the kernel's form.
    if (link->printNameLength > 0) {
        return std::wstring(text + link->printNameOffset / sizeof(wchar_t), link->printNameLength / sizeof(wchar_t));
    }
    return std::wstring(text + link->substituteNameOffset / sizeof(wchar_t),
                        link->substituteNameLength / sizeof(wchar_t));
}

DWORD AttributeWord(::DWORD attributes)
{
    // A link keeps no bits of its own: it is a reparse point, and a folder when it leads to one.
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return faReparsePoint | (attributes & faDirectory);
    const DWORD bits = attributes & (faReadOnly | faHidden | faSysFile | faDirectory | faArchive | faReparsePoint);
    return bits == 0 ? faNormal : bits;
}

}  // namespace win32::windows
