// Host names on Windows hosts: a lone high surrogate, which NTFS keeps and no UTF-8 holds; device names through "\\?\".
#include "HostNames.h"

#include "win32/windows/Handle.h"

#include <windows.h>

#include <stdexcept>

namespace testing_support {

std::filesystem::path NameOutsideTheCodePage() { return std::wstring(L"caf\xD800.tar"); }

void WriteFileNamedAsADevice(const std::filesystem::path& folder, const std::string& name, const std::string& content)
{
    // The prefix turns off the rule that makes CONOUT$ the console in any folder.
    const std::wstring path = L"\\\\?\\" + std::filesystem::absolute(folder).wstring() + L"\\" +
                              std::filesystem::path(name).wstring();
    const win32::windows::UniqueHandle file(
        ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    DWORD written = 0;
    if (!file.Valid() || !::WriteFile(file.Get(), content.data(), static_cast<DWORD>(content.size()), &written, nullptr)) {
        throw std::runtime_error("cannot write the file " + name + " named as a device");
    }
}

}  // namespace testing_support
