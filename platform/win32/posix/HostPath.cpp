// Windows paths on a POSIX host: drive letters mapped to folders, names carried both ways.
#include "win32/posix/HostPath.h"

#include "win32/CodePage.h"
#include "win32/DriveMapping.h"
#include "win32/common/PathSeparators.h"

#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace win32::posix {
namespace {

constexpr char16_t MappedCharBase = 0xF000;

// Characters that a Windows name cannot hold, and so travel as U+F000 + character.
bool IsForbiddenInWindowsName(char32_t c)
{
    return (c >= 1 && c < 32) || c == '\\' || c == ':' || c == '*' || c == '?' || c == '"' || c == '<' ||
           c == '>' || c == '|';
}

using common::IsSeparator;

std::vector<std::string> SplitHostPath(std::string_view path)
{
    std::vector<std::string> names;
    std::size_t start = 0;
    while (start <= path.size()) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        if (end > start) names.emplace_back(path.substr(start, end - start));
        start = end + 1;
    }
    return names;
}

// Resolves "." and ".." among `names` in the text; ".." never climbs above the start.
std::vector<std::string> Normalise(std::vector<std::string> names)
{
    std::vector<std::string> out;
    for (auto& name : names) {
        if (name == ".") continue;
        if (name == "..") {
            if (!out.empty()) out.pop_back();
            continue;
        }
        out.push_back(std::move(name));
    }
    return out;
}

std::string CurrentFolder()
{
    std::vector<char> buffer(4096);
    while (getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE) return "/";
        buffer.resize(buffer.size() * 2);
    }
    return buffer.data();
}

bool IsDriveLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

// Appends each name of `path` from `start` on to `out` as "/" and its host bytes, resolving
// "." and ".." in the text without climbing above what `out` held before. One pass, with no
// string per name: deep paths are mapped on every call. Fails on a name that names no host
// entry and, with `windowsNames`, on one that a Windows name cannot hold.
bool AppendNames(std::string& out, std::u16string_view path, std::size_t start, bool windowsNames, bool& appended)
{
    std::vector<std::size_t> nameStarts;
    while (start <= path.size()) {
        std::size_t end = start;
        while (end < path.size() && !IsSeparator(path[end])) ++end;
        const std::u16string_view name = path.substr(start, end - start);
        start = end + 1;
        if (name.empty() || name == u".") continue;
        if (name == u"..") {
            if (!nameStarts.empty()) {
                out.resize(nameStarts.back());
                nameStarts.pop_back();
            }
            continue;
        }
        if (windowsNames) {
            for (const char16_t c : name) {
                if (IsForbiddenInWindowsName(c)) return false;
            }
        }
        nameStarts.push_back(out.size());
        out += '/';
        if (!AppendHostName(out, name)) return false;
    }
    appended = !nameStarts.empty();
    return true;
}

}  // namespace

WideString HostNameToWide(std::string_view name)
{
    WideString wide;
    wide.reserve(name.size());
    for (const char16_t c : AnsiToWide(name)) {
        if (IsForbiddenInWindowsName(c)) {
            wide += static_cast<char16_t>(MappedCharBase + c);
        } else if (c > MappedCharBase && c < MappedCharBase + 0x80 && IsForbiddenInWindowsName(c - MappedCharBase)) {
            // A host name that already holds such a stand-in keeps it as its three
            // UTF-8 bytes, escaped, so that it does not come back as the character.
            for (const char byte : WideToAnsi(std::u16string(1, c))) {
                wide += static_cast<char16_t>(0xDC00 + static_cast<unsigned char>(byte));
            }
        } else {
            wide += c;
        }
    }
    return wide;
}

bool AppendHostName(std::string& out, std::u16string_view name)
{
    bool mapped = false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char16_t c = name[i];
        if (c == 0) return false;
        if (c >= MappedCharBase && c < MappedCharBase + 0x80 && IsForbiddenInWindowsName(c - MappedCharBase)) {
            mapped = true;
            continue;
        }
        const bool high = c >= 0xD800 && c <= 0xDBFF;
        const bool low = c >= 0xDC00 && c <= 0xDFFF;
        if (high && i + 1 < name.size() && name[i + 1] >= 0xDC00 && name[i + 1] <= 0xDFFF) {
            ++i;
        } else if ((high || low) && !IsEscapedByte(c)) {
            return false;  // a lone surrogate names no host file
        }
    }
    if (!mapped) {
        AppendAnsi(out, name);
        return true;
    }
    WideString unmapped(name);
    for (char16_t& c : unmapped) {
        if (c >= MappedCharBase && c < MappedCharBase + 0x80 && IsForbiddenInWindowsName(c - MappedCharBase)) {
            c = static_cast<char16_t>(c - MappedCharBase);
        }
    }
    AppendAnsi(out, unmapped);
    return true;
}

std::string JoinHostPath(std::string_view folder, std::string_view name)
{
    std::string path(folder);
    if (path.empty() || path.back() != '/') path += '/';
    path += name;
    return path;
}

std::string_view HostBaseName(std::string_view path)
{
    while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
    const std::size_t slash = path.rfind('/');
    if (slash == std::string_view::npos) return path;
    return path == "/" ? std::string_view() : path.substr(slash + 1);
}

std::string HostParentPath(std::string_view path)
{
    while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
    const std::size_t slash = path.rfind('/');
    if (slash == std::string_view::npos) return ".";
    if (slash == 0) return "/";
    return std::string(path.substr(0, slash));
}

}  // namespace win32::posix

namespace win32 {

std::string DriveRoot(char letter)
{
    const char upper = static_cast<char>(letter >= 'a' && letter <= 'z' ? letter - 'a' + 'A' : letter);
    const std::string variable = std::string("TAMBORELS_DRIVE_") + upper;
    if (const char* value = std::getenv(variable.c_str()); value != nullptr && *value != '\0') {
        std::string root(value);
        while (root.size() > 1 && root.back() == '/') root.pop_back();
        return root;
    }
    if (upper == 'Z') return "/";
    return std::string("/mnt/") + static_cast<char>(upper - 'A' + 'a');
}

std::optional<std::string> WindowsPathToHost(const WideString& path)
{
    using namespace posix;
    if (path.empty()) return std::nullopt;
    const bool trailing = IsSeparator(path.back());
    std::string host;
    bool appended = false;

    if (path.front() == u'/') {
        // A host path as a Linux user types it: taken as it stands, "\" read as "/".
        if (!AppendNames(host, path, 0, false, appended)) return std::nullopt;
    } else {
        if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) return std::nullopt;  // UNC
        WideString absolute;
        if (!(path.size() >= 2 && IsDriveLetter(path[0]) && path[1] == u':')) {
            const WideString current = HostPathToWindows(CurrentFolder());
            absolute = IsSeparator(path[0]) ? current.substr(0, 2) + path : current + u"\\" + path;
        }
        const std::u16string_view windows = absolute.empty() ? std::u16string_view(path) : absolute;
        host = DriveRoot(static_cast<char>(windows[0]));
        if (host == "/") host.clear();
        if (!AppendNames(host, windows, 2, true, appended)) return std::nullopt;
    }
    if (host.empty()) return "/";
    if (trailing && appended) host += '/';
    return host;
}

WideString HostPathToWindows(const std::string& hostPath)
{
    using namespace posix;
    const std::string absolute =
        !hostPath.empty() && hostPath.front() == '/' ? hostPath : JoinHostPath(CurrentFolder(), hostPath);
    const std::vector<std::string> names = Normalise(SplitHostPath(absolute));

    char bestDrive = 'Z';
    std::size_t bestLength = 0;
    bool found = false;
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        const std::vector<std::string> root = Normalise(SplitHostPath(DriveRoot(letter)));
        if (root.size() > names.size() || (found && root.size() <= bestLength)) continue;
        if (std::equal(root.begin(), root.end(), names.begin())) {
            bestDrive = letter;
            bestLength = root.size();
            found = true;
        }
    }

    WideString windows{static_cast<char16_t>(bestDrive), u':', u'\\'};
    for (std::size_t i = bestLength; i < names.size(); ++i) {
        if (i > bestLength) windows += u'\\';
        windows += HostNameToWide(names[i]);
    }
    return windows;
}

std::optional<WideString> WindowsPathNaming(const std::string& hostPath)
{
    using namespace posix;
    WideString windows = HostPathToWindows(hostPath);
    const auto back = WindowsPathToHost(windows);
    const std::string absolute =
        !hostPath.empty() && hostPath.front() == '/' ? hostPath : JoinHostPath(CurrentFolder(), hostPath);
    if (!back || Normalise(SplitHostPath(*back)) != Normalise(SplitHostPath(absolute))) return std::nullopt;
    return windows;
}

}  // namespace win32
