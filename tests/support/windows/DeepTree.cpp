// MakeDeepTree on Windows hosts: full paths with the "\\?\" prefix, which lifts the old path limit.
#include "DeepTree.h"

#include <windows.h>

#include <stdexcept>
#include <string>

namespace testing_support {

namespace fs = std::filesystem;

void MakeDeepTree(const fs::path& top, int levels)
{
    fs::create_directory(top);
    std::wstring folder = L"\\\\?\\" + fs::absolute(top).wstring();
    for (int level = 0; level < levels; ++level) {
        folder += L"\\d";
        if (::CreateDirectoryW(folder.c_str(), nullptr) == FALSE) {
            throw std::runtime_error("cannot make level " + std::to_string(level) + " under " + top.string());
        }
    }
}

}  // namespace testing_support
