// The system's message of a Win32 error code on Windows hosts: FormatMessageW, in English where the system has it.
#include "win32/common/HostErrorText.h"

#include "win32/CodePage.h"
#include "win32/windows/WinText.h"

#include <windows.h>

namespace win32::host {

std::optional<std::string> SystemMessageOf(DWORD code)
{
    // English first, as the shared table words its codes; a system without the English messages
    // answers in its own language rather than not at all.
    const ::DWORD english = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);
    for (const ::DWORD language : {english, ::DWORD{0}}) {
        wchar_t text[1024];
        const ::DWORD length = ::FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                                code, language, text, 1024, nullptr);
        if (length > 0) return WideToAnsi(windows::FromApi(text, length));
    }
    return std::nullopt;
}

}  // namespace win32::host
