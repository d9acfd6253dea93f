// KeptInTargetOrBackup: a file looked for at its path and at every numbered name a backup gives it.
#include "KeptCopies.h"

#include "TempDrive.h"

#include <regex>
#include <vector>

namespace testing_support {

namespace fs = std::filesystem;

namespace {

bool HoldsFile(const fs::path& path, const std::string& content)
{
    return fs::is_regular_file(fs::symlink_status(path)) && ReadFile(path) == content;
}

// `name` is `original` or one of its numbered names: the part before the last "." of
// `original`, then "_" and three digits or more, once or again for a numbered name that
// stepped aside itself ("rose_001_001.jpg"), then the rest.
bool IsNameOrNumbered(const std::string& name, const std::string& original)
{
    if (name == original) return true;
    const std::size_t dot = original.rfind('.');
    const std::string stem = original.substr(0, dot);
    const std::string extension = dot == std::string::npos ? std::string() : original.substr(dot);
    if (name.size() < stem.size() + extension.size() || !name.starts_with(stem) || !name.ends_with(extension)) {
        return false;
    }
    const std::string numbers = name.substr(stem.size(), name.size() - stem.size() - extension.size());
    static const std::regex numbered("(_[0-9]{3,})+");
    return std::regex_match(numbers, numbered);
}

bool FoundBelow(const fs::path& folder, const std::vector<std::string>& names, std::size_t level,
                const std::string& content)
{
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        if (!IsNameOrNumbered(it->path().filename().string(), names[level])) continue;
        if (level + 1 == names.size()) {
            if (HoldsFile(it->path(), content)) return true;
        } else if (fs::is_directory(it->symlink_status()) && FoundBelow(it->path(), names, level + 1, content)) {
            return true;
        }
    }
    return false;
}

}  // namespace

bool KeptInTargetOrBackup(const fs::path& target, const fs::path& backup, const std::string& path,
                          const std::string& content)
{
    if (HoldsFile(target / path, content) || HoldsFile(backup / path, content)) return true;
    std::vector<std::string> names;
    for (const fs::path& name : fs::path(path)) names.push_back(name.string());
    return !names.empty() && FoundBelow(backup, names, 0, content);
}

}  // namespace testing_support
