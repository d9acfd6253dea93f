// The target folder and its backup folder, taken apart at both kinds of separator.
#include "TargetFolder.h"

#include "win32/CodePage.h"
#include "win32/Drives.h"

#include <algorithm>
#include <cctype>

FolderPaths BothForms(const std::string& folder) { return {folder, win32::AnsiToWide(folder)}; }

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

std::string MissingTargetMessage(const std::string& target)
{
    const std::string missing = "Installation directory does not exist!";
    const bool drivePath = target.size() >= 2 && target[1] == ':' && std::isalpha(static_cast<unsigned char>(target[0]));
    if (!drivePath || win32::DriveExists(target[0])) return missing;
    const std::string drive = std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(target[0])))) + ":";
    return missing + "\n" + "Drive " + drive + " is not there for the account that runs this setup. A mapped drive " +
           "belongs to the one logon session that mapped it: a setup run as another user, as SYSTEM or as " +
           "administrator does not see it. Give the target as a network path (\\\\server\\share\\...) in place of " +
           drive + ", or map the drive for the account that runs the setup.";
}

namespace {

std::string Comparable(const std::string& folder)
{
    std::string comparable = folder;
    std::ranges::replace(comparable, '/', '\\');
    while (!comparable.empty() && comparable.back() == '\\') comparable.pop_back();
    for (char& c : comparable) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return comparable;
}

}  // namespace

bool SameFolder(const std::string& a, const std::string& b) { return Comparable(a) == Comparable(b); }
