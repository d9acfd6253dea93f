// PackMembersCheck: each member's names checked one by one, their spellings compared without regard to case.
#include "PackMembers.h"

#include "MemberNames.h"
#include "UnpackingFolder.h"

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

}  // namespace

PackMembersCheck::PackMembersCheck(const WideString& unpacking, const WideString& contentFolder,
                                   const WideString& logMember)
    : unpackingLength_(unpacking.size()),
      content_(UpperCase(contentFolder)),
      contentName_(contentFolder),
      unpackingName_(content_ + UpperCase(win32::AnsiToWide(UnpackingFolder::Name)) + u"\\"),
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
    std::size_t folder = 0;
    WideString path;  // in capitals, "\"-separated, as the content folder is spelt
    for (const WideString& name : NamesOf(member.path)) {
        if (const auto why = win32::WhyWindowsCannotName(name)) {
            return "its member " + AsText(member.path) + " has a name Windows cannot hold: " + *why;
        }
        if (win32::HasShortNameForm(name)) {
            return "its member " + AsText(member.path) + " has the form of a short name (" + AsText(name) +
                   "), which Windows may give to another member's long name";
        }
        const WideString upper = UpperCase(name);
        const WideString key = win32::AnsiToWide(std::to_string(folder)) + u"\\" + upper;
        const auto [known, added] = names_.try_emplace(key, Known{name, names_.size() + 1});
        if (!added && known->second.spelling != name) {
            return "its member " + AsText(member.path) + " holds " + AsText(name) + " where another holds " +
                   AsText(known->second.spelling) + ": Windows takes names that differ only in case for one";
        }
        folder = known->second.number;
        path += (path.empty() ? u"" : u"\\") + upper;
    }
    if (!logPath_.empty() && path == logPath_ && logMember_.empty()) logMember_ = AsText(member.path);
    if (unpackingLength_ + path.size() > LongestPath) {
        return "its member " + AsText(member.path) + " makes a path longer than Windows can reach";
    }
    const WideString folderPath = path + u"\\";
    if (content_.starts_with(folderPath) && member.kind != archives::MemberKind::Folder) {
        return "its member " + AsText(member.path) + " is " + KindInWords(member.kind) +
               " where the folder " + AsText(contentName_.substr(0, folderPath.size() - 1)) + " belongs";
    }
    if (folderPath.starts_with(unpackingName_)) {
        return "its member " + AsText(member.path) + " would land in the target as " + UnpackingFolder::Name +
               ", the name of the setup's own unpacking folder";
    }
    anyInTopFolder_ = anyInTopFolder_ || folderPath.starts_with(content_.substr(0, content_.find(u'\\') + 1));
    anyInContent_ = anyInContent_ || (folderPath.starts_with(content_) && folderPath.size() > content_.size());
    return {};
}

std::string PackMembersCheck::Problem() const
{
    if (!problem_.empty()) return problem_;
    if (!anyInTopFolder_) return "it holds no folder " + AsText(contentName_.substr(0, contentName_.find(u'\\')));
    if (!anyInContent_) return "it holds nothing in " + AsText(contentName_);
    return {};
}
