// The running program's file on Windows hosts: GetModuleFileNameW, in the 8-bit code page.
#include "vcl/ProgramFile.h"

#include "win32/CodePage.h"

#include <windows.h>

#include <vector>

namespace vcl {

std::string ProgramFileName()
{
    std::vector<wchar_t> name(MAX_PATH);
    for (;;) {
        const DWORD length = ::GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
        if (length == 0) return {};
        if (length < name.size()) {
            return win32::WideToAnsi(std::u16string_view(reinterpret_cast<const char16_t*>(name.data()), length));
        }
        name.resize(name.size() * 2);
    }
}

}  // namespace vcl
