// Environment variables on Linux hosts: the C library's environment, names and values in the 8-bit code page;
// the temporary folder as TMPDIR names it.
#include "win32/Environment.h"

#include "win32/CodePage.h"
#include "win32/DriveMapping.h"
#include "win32/LastError.h"
#include "win32/posix/HostErrors.h"

#include <cstdlib>

namespace win32 {

std::optional<WideString> GetEnvironmentVariableW(const WideString& name)
{
    const char* value = std::getenv(WideToAnsi(name).c_str());
    if (value == nullptr) {
        posix::FailWith(ErrorEnvVarNotFound);
        return std::nullopt;
    }
    return AnsiToWide(value);
}

bool SetEnvironmentVariableW(const WideString& name, const std::optional<WideString>& value)
{
    const std::string variable = WideToAnsi(name);
    if (variable.empty() || variable.find('=') != std::string::npos) return posix::FailWith(ErrorInvalidParameter);
    const int result = value ? ::setenv(variable.c_str(), WideToAnsi(*value).c_str(), 1) : ::unsetenv(variable.c_str());
    return result == 0 || posix::FailWithErrno();
}

WideString GetTempPathW()
{
    const char* named = std::getenv("TMPDIR");
    const std::string host = named != nullptr && named[0] == '/' ? named : "/tmp";
    WideString folder = HostPathToWindows(host);
    if (folder.empty() || folder.back() != u'\\') folder += u'\\';
    return folder;
}

}  // namespace win32
