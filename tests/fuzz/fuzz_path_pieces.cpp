// Fuzz target for the wide path pieces and the Windows-to-host mapping, on arbitrary UTF-16.
#include "tnt/TntSysUtils.h"
#include "win32/DriveMapping.h"
#include "FixedDrives.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

[[noreturn]] void Broken() { __builtin_trap(); }

bool IsDelimiter(char16_t c) { return c == u'\\' || c == u':'; }

bool EndsWith(const WideString& text, char16_t c) { return !text.empty() && text.back() == c; }

void CheckPieces(const WideString& path)
{
    const WideString name = WideExtractFileName(path);
    const WideString folder = WideExtractFilePath(path);
    const WideString ext = WideExtractFileExt(path);
    const WideString bare = WideExtractFileNameWithoutExt(path);

    // The folder and the name make up the path, split at its last delimiter.
    if (folder + name != path) Broken();
    if (!folder.empty() && !IsDelimiter(folder.back())) Broken();
    for (const char16_t c : name) {
        if (IsDelimiter(c)) Broken();
    }
    // The extension is the name's own, from its last "."; the bare name is what stands before it.
    if (!ext.empty() && (ext[0] != u'.' || ext.find(u'.', 1) != WideString::npos)) Broken();
    if (bare + ext != name) Broken();
    if (ext.empty() && name.find(u'.') != WideString::npos) Broken();
    if (WideExtractFileExt(name) != ext || WideExtractFileName(name) != name) Broken();

    // One trailing backslash, added or dropped.
    const WideString included = WideIncludeTrailingBackslash(path);
    const WideString excluded = WideExcludeTrailingBackslash(path);
    if (EndsWith(path, u'\\')) {
        if (included != path || excluded != path.substr(0, path.size() - 1)) Broken();
    } else {
        if (included != path + u'\\' || excluded != path) Broken();
    }
    if (WideExcludeTrailingBackslash(included) != (EndsWith(path, u'\\') ? excluded : path)) Broken();
}

// A mapped path is absolute, holds no NUL and no "." or ".." name, and a drive path stays under its root.
void CheckMapping(const WideString& path)
{
    const std::optional<std::string> host = win32::WindowsPathToHost(path);
    if (!host) return;
    if (host->empty() || host->front() != '/' || host->find('\0') != std::string::npos) Broken();
    std::size_t start = 1;
    while (start < host->size()) {
        std::size_t end = host->find('/', start);
        if (end == std::string::npos) end = host->size();
        const std::string_view name(host->data() + start, end - start);
        // Only a trailing "/" may leave an empty name.
        if ((name.empty() && end != host->size() - 1) || name == "." || name == "..") Broken();
        start = end + 1;
    }
    const bool drive = path.size() >= 2 && path[1] == u':' &&
                       ((path[0] >= u'A' && path[0] <= u'Z') || (path[0] >= u'a' && path[0] <= u'z'));
    if (drive) {
        const std::string root = win32::DriveRoot(static_cast<char>(path[0]));
        if (root != "/" && (host->compare(0, root.size(), root) != 0 ||
                            (host->size() > root.size() && (*host)[root.size()] != '/'))) {
            Broken();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SetFixedDrives();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Little-endian code units; an odd last byte is dropped.
    WideString path(size / 2, u'\0');
    for (std::size_t i = 0; i < path.size(); ++i) {
        path[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
    }
    CheckPieces(path);
    CheckMapping(path);
    return 0;
}
