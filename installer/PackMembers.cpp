// PackMembersProblem: each member's names checked one by one, their spellings compared without regard to case.
#include "PackMembers.h"

#include "win32/CaseFolding.h"
#include "win32/CodePage.h"
#include "win32/WindowsNames.h"

#include <algorithm>
#include <unordered_map>

namespace {

// The longest path Windows reaches through "\\?\", less the prefix itself and the NUL after it.
constexpr std::size_t LongestPath = 32767 - 4 - 1;

// A member's names: "." and empty ones (of "./" or "//") stand for no folder and are left out.
std::vector<WideString> NamesOf(const WideString& path)
{
    std::vector<WideString> names;
    for (std::size_t start = 0; start <= path.size();) {
        const std::size_t end = std::min(path.find(u'/', start), path.size());
        WideString name = path.substr(start, end - start);
        if (!name.empty() && name != u".") names.push_back(std::move(name));
        start = end + 1;
    }
    return names;
}

WideString Upper(WideString text)
{
    for (char16_t& c : text) c = win32::UpperCaseUnit(c);
    return text;
}

std::string AsText(const WideString& path) { return win32::WideToAnsi(path); }

}  // namespace

std::string PackMembersProblem(const std::vector<WideString>& paths, const WideString& unpacking,
                               const WideString& contentFolder)
{
    const WideString content = Upper(contentFolder);
    const WideString topFolder = content.substr(0, content.find(u'\\') + 1);
    bool anyInTopFolder = false;
    bool anyInContent = false;
    // Each name of the pack by the number of its folder and its spelling without regard to case:
    // its own spelling and number. Folders are numbered as they are first met, so a name costs
    // one look-up however deep it lies.
    struct Known {
        WideString spelling;
        std::size_t number;
    };
    std::unordered_map<WideString, Known> names;
    for (const WideString& member : paths) {
        std::size_t folder = 0;
        WideString path;  // in capitals, "\"-separated, as the content folder is spelt
        for (const WideString& name : NamesOf(member)) {
            if (const auto why = win32::WhyWindowsCannotName(name)) {
                return "its member " + AsText(member) + " has a name Windows cannot hold: " + *why;
            }
            const WideString upper = Upper(name);
            const WideString key = win32::AnsiToWide(std::to_string(folder)) + u"\\" + upper;
            const auto [known, added] = names.try_emplace(key, Known{name, names.size() + 1});
            if (!added && known->second.spelling != name) {
                return "its member " + AsText(member) + " holds " + AsText(name) + " where another holds " +
                       AsText(known->second.spelling) + ": Windows takes names that differ only in case for one";
            }
            folder = known->second.number;
            path += (path.empty() ? u"" : u"\\") + upper;
        }
        if (unpacking.size() + path.size() > LongestPath) {
            return "its member " + AsText(member) + " makes a path longer than Windows can reach";
        }
        const WideString folderPath = path + u"\\";
        anyInTopFolder = anyInTopFolder || folderPath.starts_with(topFolder);
        anyInContent = anyInContent || (folderPath.starts_with(content) && folderPath.size() > content.size());
    }
    if (!anyInTopFolder) return "it holds no folder " + AsText(contentFolder.substr(0, contentFolder.find(u'\\')));
    if (!anyInContent) return "it holds nothing in " + AsText(contentFolder);
    return {};
}
