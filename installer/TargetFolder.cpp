// The target folder and its backup folder, taken apart at both kinds of separator.
#include "TargetFolder.h"

std::string TargetFolderOf(const std::string& typed)
{
    if (typed.empty() || typed.back() != '\\') return typed + '\\';
    return typed;
}

std::optional<std::string> BackupFolderOf(const std::string& target)
{
    std::string folder = target;
    while (!folder.empty() && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
    const std::size_t cut = folder.find_last_of("\\/:");
    const std::size_t nameStart = cut == std::string::npos ? 0 : cut + 1;
    const std::string name = folder.substr(nameStart);
    if (name.empty() || name == "." || name == "..") return std::nullopt;
    return folder.substr(0, nameStart) + name + "_OLD\\";
}
