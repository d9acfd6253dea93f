// What a pack's members must be before tar unpacks them: names Windows can hold, each path once, no links but hard links to earlier files, paths that fit, content where the layout puts it.
#pragma once

#include "FolderNames.h"

#include "archive/ArchiveMembers.h"
#include "base/WideString.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The members of one archive, checked one at a time as the archive is read, against the rule of
// an archive that can be unpacked into the folder `unpacking` and whose content under
// `contentFolder` can be placed. The same rule holds on every host, so that a pack that installs
// on Linux installs on Windows:
// - every name is one that Windows can hold (win32::WhyWindowsCannotName), and none has the form
//   of a short name, which Windows may give to another member (win32::HasShortNameForm): every
//   such name is refused, since the short names a volume makes cannot be known beforehand;
// - no two names of one folder differ only in case, as Windows would take one for the other;
// - no path comes twice but a folder's, and none lies below a file: tar would replace or fail;
// - no symbolic link: bsdtar on Windows needs a privilege to make one, which the pack's users
//   rarely hold, and a link could lead the content outside its folder;
// - a hard link names a file that comes before it in the archive (or a hard link that names one),
//   spelt as that file's path is: anything else (a folder, a later member, a file outside the
//   archive such as its own copy) is no content of the pack;
// - no member's first name is that of the archive's own copy, which lies beside the members in
//   tar's working folder;
// - no path, in the unpacking folder, is longer than Windows reaches through "\\?\";
// - nothing lands in the target under the unpacking folder's own name, where it would go with it;
// - some member lies under the content folder, and each folder on the way to it, where the
//   archive names it, is a folder: no file or link stands where the layout needs a folder.
// Apart from that rule, no member may be the one whose place in the target the install log takes.
class PackMembersCheck {
public:
    // `unpacking` is wide and ends in "\"; `contentFolder` is "mx5300alfa\services\tamborels\"
    // and, in the library layout, "designs\" after it. `archiveCopy` is the bare name of the
    // archive's copy that tar reads (the archive's own name, "pack.tar"). `logMember` is the
    // member, "\"-separated, that would be placed where the install log is written
    // (LogMemberPath), or empty.
    PackMembersCheck(const WideString& unpacking, const WideString& contentFolder, const WideString& archiveCopy,
                     const WideString& logMember = {});

    // Checks one more member. False once a problem is found: the members after it need no look.
    bool Add(const archives::Member& member);

    // Why the archive cannot be installed, in words for the install log, once all its members
    // were added; empty when it can.
    std::string Problem() const;

    // The member that would be placed where the install log is written, as the archive names it;
    // empty when there is none.
    const std::string& LogMember() const { return logMember_; }

    // The names met so far, each numbered by its folder: the number of the last member added, of
    // the path `path` ("/"-separated, as members spell it; FolderNames::Top where it is no member's
    // or folder's), and how many numbers there are.
    std::uint32_t LastNumber() const { return lastNumber_; }
    std::uint32_t NumberOf(const WideString& path) const;
    std::size_t NameCount() const { return names_.Count(); }
    // The names themselves, for whoever holds the tree against the disk once the archive was read.
    FolderNames TakeNames() { return std::move(names_); }

private:
    // What the names of a path gave, name by name: for a member's folder (all but its last name),
    // worked out once for the members that follow in the same folder, as an archive lists them.
    struct Folder {
        std::uint32_t number = FolderNames::Top;
        std::size_t names = 0;         // how many names it has
        std::size_t length = 0;        // their length, "\" between them
        std::size_t onContentPath = 0;  // how many of its first names are those of the content folder
        bool inUnpacking = false;       // it lies in, or is, the content's folder of the unpacking folder's name
    };

    // What the archive holds under a name's number, as far as it is known.
    enum class Holds : std::uint8_t { Nothing, Folder, File, Other };

    std::string MemberProblem(const archives::Member& member);
    // Checks what `member`, whose whole path is `path`, makes of the name at its end.
    std::string EntryProblem(const archives::Member& member, const Folder& path);
    // Whether `target`, a hard link's, names a file of the members before.
    bool NamesAFile(const WideString& target) const;
    // Checks the names of the folder `spelt` of `member`, which becomes the folder known.
    std::string FolderProblem(const archives::Member& member, std::u16string_view spelt);
    // Checks the next name of `member`, which `path` holds so far, and adds it to `path`.
    std::string NameProblem(const archives::Member& member, std::u16string_view name, Folder& path);
    bool IsLogMember(const archives::Member& member) const;

    std::size_t unpackingLength_;
    std::vector<WideString> contentPath_;  // the content folder's names in capitals
    WideString contentName_;               // the content folder as given, for the messages
    WideString unpackingName_;             // the unpacking folder's name in capitals
    WideString archiveCopy_;               // the archive's copy in capitals
    WideString logPath_;                   // the member that the log's place takes, in capitals
    std::string logMember_;
    FolderNames names_;
    std::uint32_t lastNumber_ = FolderNames::Top;
    std::vector<Holds> holds_;  // by name's number
    WideString folderSpelt_;  // the last member's path up to its last name, as the archive spells it
    Folder folder_;           // what that folder's names gave
    WideString upper_;  // the name being checked, in capitals
    bool anyInTopFolder_ = false;
    bool anyInContent_ = false;
    std::string problem_;
};
