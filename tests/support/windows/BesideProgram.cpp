// BesideProgram: the running program's own path, from GetModuleFileNameW, with another name.
#include "BesideProgram.h"

#include <windows.h>

#include <string>

namespace testing_support {

std::filesystem::path BesideProgram(const std::filesystem::path& name)
{
    std::wstring path(MAX_PATH, L'\0');
    DWORD length = 0;
    while ((length = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()))) >= path.size()) {
        path.resize(path.size() * 2);
    }
    path.resize(length);
    return std::filesystem::path(path).parent_path() / name;
}

}  // namespace testing_support
