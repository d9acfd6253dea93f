// UnderWine on Windows hosts: Wine's ntdll has a function that Windows' lacks.
#include "Wine.h"

#include <windows.h>

namespace testing_support {

bool UnderWine()
{
    const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

}  // namespace testing_support
