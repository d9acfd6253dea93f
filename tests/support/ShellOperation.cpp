// Shell and Exists for the tests of the shell's file operation.
#include "ShellOperation.h"

namespace testing_support {

// Packs its arguments into one SHFILEOPSTRUCTW, in which each path list is a run of NUL-ended
// names closed by one more NUL.
int Shell(unsigned function, std::initializer_list<std::u16string> from, const std::u16string& to)
{
    win32::SHFILEOPSTRUCTW operation;
    operation.wFunc = function;
    // Sources a and b give a, NUL, b, NUL; the next line's NUL ends the list.
    for (const auto& name : from) operation.pFrom += name + u'\0';
    operation.pFrom += u'\0';
    operation.pTo = to + u'\0' + u'\0';
    operation.fFlags = win32::FofSilent | win32::FofNoConfirmation | win32::FofNoConfirmMkdir | win32::FofNoErrorUi;
    return win32::SHFileOperationW(operation);
}

bool Exists(const std::filesystem::path& path) { return std::filesystem::exists(std::filesystem::symlink_status(path)); }

}  // namespace testing_support
