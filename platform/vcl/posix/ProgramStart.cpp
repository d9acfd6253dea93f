// The program's start and end on Linux hosts: its words from /proc/self/cmdline, always a console, 8-bit exit statuses.
#include "vcl/ProgramStart.h"

#include <fstream>
#include <iterator>

namespace vcl {

std::vector<std::string> ProgramArguments()
{
    // The kernel keeps the words as they were passed, each ended by a NUL.
    std::ifstream file("/proc/self/cmdline", std::ios::binary);
    const std::string all{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    std::vector<std::string> words;
    for (std::size_t start = 0; start < all.size();) {
        const std::size_t end = all.find('\0', start);
        words.push_back(all.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    if (!words.empty()) words.erase(words.begin());
    return words;
}

bool IsConsole() { return true; }

// The kernel keeps the low 8 bits of what exit() is given.
int ExitCodeAsSeen(int code) { return code & 0xFF; }

}  // namespace vcl
