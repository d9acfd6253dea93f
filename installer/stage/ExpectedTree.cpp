// ExpectedTree: the members numbered by folder and name, then the unpacked folder walked and each entry met against them.
#include "ExpectedTree.h"

#include "MemberNames.h"

#include "win32/CodePage.h"
#include "win32/ErrorText.h"
#include "win32/FileSearch.h"
#include "win32/LastError.h"

#include <utility>

namespace {

const char* KindInWords(win32::DWORD attributes)
{
    if ((attributes & win32::faReparsePoint) != 0) return "a link";
    return (attributes & win32::faDirectory) != 0 ? "a folder" : "a file";
}

}  // namespace

FolderNames::Found ExpectedTree::Meet(std::uint32_t folder, std::u16string_view name)
{
    upper_.assign(name);
    for (char16_t& unit : upper_) unit = UpperCaseUnit(unit);
    const FolderNames::Found found = names_.Meet(folder, upper_, name);
    if (found.number > expected_.size()) expected_.resize(found.number);
    return found;
}

void ExpectedTree::Add(const archives::Member& member, std::uint32_t number, std::uint32_t linkTarget,
                       std::size_t names)
{
    // The folders on the way to a member, named by no member of their own, are folders.
    if (names > expected_.size()) expected_.resize(names);
    if (number == FolderNames::Top) return;
    Expected& expected = expected_[number - 1];
    switch (member.kind) {
    case archives::MemberKind::Folder: expected.kind = Kind::Folder; return;
    case archives::MemberKind::File:
        // No archive holds a file of 2^61 bytes; one that says so is held against what tar left all the same.
        expected.size = member.size & ((std::uint64_t{1} << 61) - 1);
        expected.kind = Kind::File;
        return;
    case archives::MemberKind::HardLink: {
        // Unpacked, a hard link is one more name of the file it names, which came before it.
        const bool namesAFile = linkTarget != FolderNames::Top && expected_[linkTarget - 1].kind == Kind::File;
        expected.size = namesAFile ? expected_[linkTarget - 1].size : 0;
        expected.kind = namesAFile ? Kind::File : Kind::Other;
        return;
    }
    default: expected.kind = Kind::Other; return;
    }
}

void ExpectedTree::Adopt(FolderNames names) { names_ = std::move(names); }

std::string ExpectedTree::PathOf(std::uint32_t number) const
{
    WideString path = names_.SpellingOf(number);
    for (std::uint32_t folder = names_.FolderOf(number); folder != FolderNames::Top; folder = names_.FolderOf(folder)) {
        path = names_.SpellingOf(folder) + u"\\" + path;
    }
    return AsText(path);
}

std::string ExpectedTree::DifferenceIn(const WideString& folder, const WideString& copy)
{
    const std::size_t members = expected_.size();
    std::vector<std::pair<WideString, std::uint32_t>> folders{{folder, FolderNames::Top}};
    while (!folders.empty()) {
        const auto [path, number] = std::move(folders.back());
        folders.pop_back();
        win32::FindHandle search;
        win32::TSearchRec entry;
        for (bool found = win32::FindFirstKinds(path + u"*", win32::faAnyFile, search, entry); found;
             found = win32::FindNext(search, entry)) {
            if (entry.Name == u"." || entry.Name == u".." || (number == FolderNames::Top && entry.Name == copy)) continue;
            const FolderNames::Found met = Meet(number, entry.Name);
            const std::string where = AsText(path.substr(folder.size()) + entry.Name);
            if (met.number > members) return "tar left " + where + ", which no member of the archive names";
            Expected& expected = expected_[met.number - 1];
            if (!met.spelledAlike) return "tar left " + where + " where the archive spells " + PathOf(met.number);
            const bool isFolder = (entry.Attr & win32::faDirectory) != 0 && (entry.Attr & win32::faReparsePoint) == 0;
            const bool isFile = (entry.Attr & (win32::faDirectory | win32::faReparsePoint)) == 0;
            if (expected.kind == Kind::Folder ? !isFolder : expected.kind != Kind::File || !isFile) {
                return "tar left " + where + " as " + KindInWords(entry.Attr) + ", which the archive does not hold there";
            }
            if (isFile && entry.Size != expected.size) {
                return "tar left " + where + " with " + std::to_string(entry.Size) + " bytes, where the archive holds " +
                       std::to_string(expected.size);
            }
            expected.seen = true;
            if (isFolder) folders.emplace_back(path + entry.Name + u"\\", met.number);
        }
        // What a listing that stopped short did not show may be anything tar left.
        if (!win32::ListedToTheEnd() && win32::GetLastError() != win32::ErrorFileNotFound) {
            return "the folder " + AsText(path.substr(folder.size())) + " that tar wrote cannot be read to its end: " +
                   win32::SystemErrorText(win32::GetLastError());
        }
    }
    for (std::uint32_t number = 1; number <= members; ++number) {
        if (!expected_[number - 1].seen) return "tar did not leave " + PathOf(number) + ", which the archive holds";
    }
    return {};
}
