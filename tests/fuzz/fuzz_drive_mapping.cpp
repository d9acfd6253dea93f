// Fuzz target for host paths in Windows form: any host path reads back, and an absolute one maps back to itself.
#include "win32/CodePage.h"
#include "win32/DriveMapping.h"
#include "FixedDrives.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

[[noreturn]] void Broken() { __builtin_trap(); }

// An absolute host path as the mapping resolves it in the text: no empty name, no "." and
// ".." taking back the name before it (never above "/").
std::string Resolved(std::string_view path)
{
    std::vector<std::string_view> names;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        const std::string_view name = path.substr(start, end - start);
        if (name == "..") {
            if (!names.empty()) names.pop_back();
        } else if (!name.empty() && name != ".") {
            names.push_back(name);
        }
        start = end + 1;
    }
    if (names.empty()) return "/";
    std::string out;
    for (const std::string_view name : names) (out += '/') += name;
    return out;
}

bool IsDriveLetter(char16_t c) { return c >= u'A' && c <= u'Z'; }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SetFixedDrives();
    // And a root that is not ASCII.
    static const testing_support::DriveSeam notAscii('G', "/srv/d\xC3\xA9p\xF4t");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    // Any bytes, relative ones included, read in Windows form as a drive and its root.
    const WideString any = win32::HostPathToWindows(bytes);
    if (any.size() < 3 || !IsDriveLetter(any[0]) || any[1] != u':' || any[2] != u'\\') Broken();

    // The bytes taken as a Windows path (through the code page) map to an absolute host path or to nothing.
    if (const auto host = win32::WindowsPathToHost(win32::AnsiToWide(bytes))) {
        if (host->empty() || host->front() != '/') Broken();
    }

    // An absolute host path without NUL survives the trip to Windows form and back.
    std::string absolute = "/";
    for (const char c : bytes) {
        if (c != '\0') absolute += c;
    }
    const WideString windows = win32::HostPathToWindows(absolute);
    const std::optional<std::string> back = win32::WindowsPathToHost(windows);
    if (!back || *back != Resolved(absolute)) Broken();
    return 0;
}
