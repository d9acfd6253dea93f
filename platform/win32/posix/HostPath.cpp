// Windows paths on a POSIX host: drive letters mapped to folders, names carried both ways.
#include "win32/posix/HostPath.h"

#include "win32/CodePage.h"
#include "win32/DriveMapping.h"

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

bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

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

std::string Join(const std::vector<std::string>& root, const std::vector<std::string>& names, bool trailing)
{
    std::string path;
    for (const auto* part : {&root, &names}) {
        for (const auto& name : *part) path += "/" + name;
    }
    if (path.empty()) return "/";
    if (trailing && !names.empty()) path += "/";
    return path;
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

// The Windows names of `path` after its first `skip` units, each mapped to host bytes.
// Fails on a name holding a character that Windows names cannot hold.
std::optional<std::vector<std::string>> WindowsNamesToHost(std::u16string_view path, std::size_t skip)
{
    std::vector<std::string> names;
    std::size_t start = skip;
    while (start <= path.size()) {
        std::size_t end = start;
        while (end < path.size() && !IsSeparator(path[end])) ++end;
        if (end > start) {
            const std::u16string_view name = path.substr(start, end - start);
            for (const char16_t c : name) {
                if (IsForbiddenInWindowsName(c)) return std::nullopt;
            }
            auto host = WideNameToHost(name);
            if (!host) return std::nullopt;
            names.push_back(std::move(*host));
        }
        start = end + 1;
    }
    return names;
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

std::optional<std::string> WideNameToHost(std::u16string_view name)
{
    WideString unmapped(name);
    for (std::size_t i = 0; i < unmapped.size(); ++i) {
        char16_t& c = unmapped[i];
        if (c == 0) return std::nullopt;
        if (c >= MappedCharBase && c < MappedCharBase + 0x80 && IsForbiddenInWindowsName(c - MappedCharBase)) {
            c = static_cast<char16_t>(c - MappedCharBase);
            continue;
        }
        const bool high = c >= 0xD800 && c <= 0xDBFF;
        const bool low = c >= 0xDC00 && c <= 0xDFFF;
        if (high && i + 1 < unmapped.size() && unmapped[i + 1] >= 0xDC00 && unmapped[i + 1] <= 0xDFFF) {
            ++i;
        } else if ((high || low) && !IsEscapedByte(c)) {
            return std::nullopt;  // a lone surrogate names no host file
        }
    }
    return WideToAnsi(unmapped);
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

    if (path.front() == u'/') {
        // A host path as a Linux user types it: taken as it stands, "\" read as "/".
        std::vector<std::string> names;
        for (std::size_t start = 0; start <= path.size();) {
            std::size_t end = start;
            while (end < path.size() && !IsSeparator(path[end])) ++end;
            if (end > start) {
                auto host = WideNameToHost(std::u16string_view(path).substr(start, end - start));
                if (!host) return std::nullopt;
                names.push_back(std::move(*host));
            }
            start = end + 1;
        }
        return Join({}, Normalise(std::move(names)), trailing);
    }
    if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) return std::nullopt;  // UNC

    WideString absolute = path;
    if (!(path.size() >= 2 && IsDriveLetter(path[0]) && path[1] == u':')) {
        const WideString current = HostPathToWindows(CurrentFolder());
        absolute = IsSeparator(path[0]) ? current.substr(0, 2) + path : current + u"\\" + path;
    }
    auto names = WindowsNamesToHost(absolute, 2);
    if (!names) return std::nullopt;
    return Join(SplitHostPath(DriveRoot(static_cast<char>(absolute[0]))), Normalise(std::move(*names)), trailing);
}

WideString HostPathToWindows(const std::string& hostPath)
{
    using namespace posix;
    const std::string absolute = !hostPath.empty() && hostPath.front() == '/' ? hostPath
                                                                                : JoinHostPath(CurrentFolder(), hostPath);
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

}  // namespace win32
