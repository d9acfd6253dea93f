// The program's start and end on Windows hosts: GetCommandLineW split as ParamStr does, no console, 32-bit exit codes.
#include "vcl/ProgramStart.h"

#include "win32/CodePage.h"

#include <windows.h>

#include <string_view>

namespace vcl {

std::vector<std::string> ProgramArguments()
{
    const auto* line = reinterpret_cast<const char16_t*>(::GetCommandLineW());
    std::vector<std::string> words = SplitParameters(win32::WideToAnsi(std::u16string_view(line)));
    if (!words.empty()) words.erase(words.begin());
    return words;
}

bool IsConsole() { return false; }

int ExitCodeAsSeen(int code) { return code; }

}  // namespace vcl
