// The running program's file on Linux hosts: /proc/self/exe read back in Windows form.
#include "vcl/ProgramFile.h"

#include "win32/CodePage.h"
#include "win32/DriveMapping.h"

#include <filesystem>
#include <system_error>

namespace vcl {

std::string ProgramFileName()
{
    std::error_code error;
    const std::filesystem::path host = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return {};
    return win32::WideToAnsi(win32::HostPathToWindows(host.string()));
}

}  // namespace vcl
