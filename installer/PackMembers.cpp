// PackMembersCheck: each member's names checked one by one, their spellings compared without regard to case, what each name holds kept by its number.
#include "PackMembers.h"

#include "MemberNames.h"
#include "PackLayout.h"

#include "win32/CodePage.h"
#include "win32/WindowsNames.h"

#include <algorithm>
#include <vector>

namespace {

// The longest path Windows reaches through "\\?\", less the prefix itself and the NUL after it.
constexpr std::size_t LongestPath = 32767 - 4 - 1;

const char* KindInWords(archives::MemberKind kind)
{
    switch (kind) {
    case archives::MemberKind::File: return "a file";
    case archives::MemberKind::SymbolicLink: return "a link";
    case archives::MemberKind::HardLink: return "a hard link";
    default: return "no folder";
    }
}

// A member's path taken apart at its last name: the folder before it, as spelt, and the name; no
// name where the path holds none. "." and empty names (of "./" or "//") stand for no folder.
struct LastNameSplit {
    std::u16string_view folder;
    std::u16string_view name;
};

LastNameSplit SplitAtLastName(std::u16string_view path)
{
    for (std::size_t end = path.size(); end > 0;) {
        const std::size_t cut = path.find_last_of(u'/', end - 1);
        const std::size_t start = cut == std::u16string_view::npos ? 0 : cut + 1;
        const std::u16string_view name = path.substr(start, end - start);
        if (!name.empty() && name != u".") return {path.substr(0, start), name};
        if (cut == std::u16string_view::npos) break;
        end = cut;
    }
    return {};
}

std::vector<WideString> UpperNamesOf(const WideString& folder)
{
    std::vector<WideString> names;
    for (std::size_t start = 0; start < folder.size();) {
        const std::size_t end = folder.find(u'\\', start);
        names.push_back(UpperCase(folder.substr(start, end - start)));
        start = end == WideString::npos ? folder.size() : end + 1;
    }
    return names;
}

}  // namespace

PackMembersCheck::PackMembersCheck(const WideString& unpacking, const WideString& contentFolder,
                                   const WideString& archiveCopy, const WideString& logMember)
    : unpackingLength_(unpacking.size()),
      contentPath_(UpperNamesOf(contentFolder)),
      contentName_(contentFolder),
      unpackingName_(UpperCase(win32::AnsiToWide(PrivateFolderName))),
      archiveCopy_(UpperCase(archiveCopy)),
      logPath_(UpperCase(logMember))
{
}

bool PackMembersCheck::Add(const archives::Member& member)
{
    if (problem_.empty()) problem_ = MemberProblem(member);
    return problem_.empty();
}

std::string PackMembersCheck::MemberProblem(const archives::Member& member)
{
    const LastNameSplit split = SplitAtLastName(member.path);
    if (split.folder != folderSpelt_) {
        if (std::string problem = FolderProblem(member, split.folder); !problem.empty()) return problem;
    }
    Folder path = folder_;  // the member's whole path, its last name added to its folder
    if (!split.name.empty()) {
        if (std::string problem = NameProblem(member, split.name, path); !problem.empty()) return problem;
    }
    if (logMember_.empty() && IsLogMember(member)) logMember_ = AsText(member.path);
    if (unpackingLength_ + path.length > LongestPath) {
        return "its member " + AsText(member.path) + " makes a path longer than Windows can reach";
    }
    if (path.names > 0 && path.onContentPath == path.names && path.names <= contentPath_.size() &&
        member.kind != archives::MemberKind::Folder) {
        return "its member " + AsText(member.path) + " is " + KindInWords(member.kind) + " where the folder " +
               AsText(contentName_.substr(0, path.length)) + " belongs";
    }
    if (path.inUnpacking) {
        return "its member " + AsText(member.path) + " would land in the target as " + PrivateFolderName +
               ", the name of the setup's own unpacking folder";
    }
    if (path.names > 0) {
        if (std::string problem = EntryProblem(member, path); !problem.empty()) return problem;
    }
    anyInTopFolder_ = anyInTopFolder_ || path.onContentPath > 0;
    anyInContent_ = anyInContent_ || (path.onContentPath == contentPath_.size() && path.names > contentPath_.size());
    lastNumber_ = path.number;
    return {};
}

std::string PackMembersCheck::FolderProblem(const archives::Member& member, std::u16string_view spelt)
{
    Folder folder;
    for (std::size_t start = 0; start < spelt.size();) {
        const std::size_t end = std::min(spelt.find(u'/', start), spelt.size());
        const std::u16string_view name = spelt.substr(start, end - start);
        if (!name.empty() && name != u".") {
            if (std::string problem = NameProblem(member, name, folder); !problem.empty()) return problem;
            Holds& holds = holds_[folder.number];
            if (holds == Holds::File || holds == Holds::Other) {
                return "its member " + AsText(member.path) + " lies below " + AsText(WideString(spelt.substr(0, end))) +
                       ", which the archive holds as no folder: tar would fail there";
            }
            holds = Holds::Folder;
        }
        start = end + 1;
    }
    folderSpelt_ = spelt;
    folder_ = folder;
    return {};
}

std::string PackMembersCheck::NameProblem(const archives::Member& member, std::u16string_view name, Folder& path)
{
    if (const auto why = win32::WhyWindowsCannotName(name)) {
        return "its member " + AsText(member.path) + " has a name Windows cannot hold: " + *why;
    }
    if (win32::HasShortNameForm(name)) {
        return "its member " + AsText(member.path) + " has the form of a short name (" + AsText(WideString(name)) +
               "), which Windows may give to another member's long name";
    }
    upper_.assign(name);
    for (char16_t& unit : upper_) unit = UpperCaseUnit(unit);
    const FolderNames::Found found = names_.Meet(path.number, upper_, name);
    if (!found.spelledAlike) {
        return "its member " + AsText(member.path) + " holds " + AsText(WideString(name)) + " where another holds " +
               AsText(names_.SpellingOf(found.number)) + ": Windows takes names that differ only in case for one";
    }
    if (found.number >= holds_.size()) holds_.resize(found.number + 1, Holds::Nothing);
    const std::size_t index = path.names;
    if (index == 0 && upper_ == archiveCopy_) {
        return "its member " + AsText(member.path) + " would land on the archive's own copy, " +
               AsText(WideString(name)) + ", which lies beside the members where tar unpacks them";
    }
    if (path.onContentPath == contentPath_.size() && index == contentPath_.size() && upper_ == unpackingName_) {
        path.inUnpacking = true;
    }
    if (path.onContentPath == index && index < contentPath_.size() && upper_ == contentPath_[index]) {
        ++path.onContentPath;
    }
    path.number = found.number;
    path.length += (index == 0 ? 0 : 1) + name.size();
    ++path.names;
    return {};
}

std::string PackMembersCheck::EntryProblem(const archives::Member& member, const Folder& path)
{
    if (member.kind == archives::MemberKind::SymbolicLink) {
        return "its member " + AsText(member.path) +
               " is a symbolic link, which a pack cannot hold: tar on Windows needs a privilege to make one, and a "
               "link could lead the content outside its folder";
    }
    const Holds held = holds_[path.number];
    if (held != Holds::Nothing && !(held == Holds::Folder && member.kind == archives::MemberKind::Folder)) {
        return "its member " + AsText(member.path) + " comes twice in the archive" +
               (held == Holds::Folder ? ", as a folder before" : "") +
               ": tar would replace the one with the other, or fail";
    }
    if (member.kind == archives::MemberKind::HardLink && !NamesAFile(member.linkTarget)) {
        return "its member " + AsText(member.path) + " is a hard link to " + AsText(member.linkTarget) +
               ", which is no file before it in the archive: a hard link may name only a file that comes before it";
    }
    switch (member.kind) {
    case archives::MemberKind::Folder: holds_[path.number] = Holds::Folder; break;
    case archives::MemberKind::File:
    case archives::MemberKind::HardLink: holds_[path.number] = Holds::File; break;
    default: holds_[path.number] = Holds::Other; break;
    }
    return {};
}

std::uint32_t PackMembersCheck::NumberOf(const WideString& path) const
{
    if (path.empty() || path.front() == u'/') return FolderNames::Top;
    std::uint32_t number = FolderNames::Top;
    for (const WideString& name : NamesOf(path)) {
        const std::optional<FolderNames::Found> found = names_.Find(number, UpperCase(name), name);
        if (!found || !found->spelledAlike) return FolderNames::Top;
        number = found->number;
    }
    return number;
}

bool PackMembersCheck::NamesAFile(const WideString& target) const
{
    const std::uint32_t number = NumberOf(target);
    return number != FolderNames::Top && holds_[number] == Holds::File;
}

bool PackMembersCheck::IsLogMember(const archives::Member& member) const
{
    if (logPath_.empty()) return false;
    WideString path;  // in capitals, "\"-separated, as the log's member is spelt
    for (const WideString& name : NamesOf(member.path)) path += (path.empty() ? u"" : u"\\") + UpperCase(name);
    return path == logPath_;
}

std::string PackMembersCheck::Problem() const
{
    if (!problem_.empty()) return problem_;
    if (!anyInTopFolder_) return "it holds no folder " + AsText(contentName_.substr(0, contentName_.find(u'\\')));
    if (!anyInContent_) return "it holds nothing in " + AsText(contentName_);
    return {};
}
