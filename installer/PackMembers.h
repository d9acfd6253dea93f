// What a pack's members must be before tar unpacks them: names Windows can hold, no two that differ only in case, paths that fit, content where the layout puts it.
#pragma once

#include "archive/ArchiveMembers.h"
#include "base/WideString.h"

#include <cstddef>
#include <string>
#include <unordered_map>

// The members of one archive, checked one at a time as the archive is read, against the rule of
// an archive that can be unpacked into the folder `unpacking` and whose content under
// `contentFolder` can be placed. The same rule holds on every host, so that a pack that installs
// on Linux installs on Windows:
// - every name is one that Windows can hold (win32::WhyWindowsCannotName), and none has the form
//   of a short name, which Windows may give to another member (win32::HasShortNameForm): every
//   such name is refused, since the short names a volume makes cannot be known beforehand;
// - no two names of one folder differ only in case, as Windows would take one for the other;
// - no path, in the unpacking folder, is longer than Windows reaches through "\\?\";
// - nothing lands in the target under the unpacking folder's own name, where it would go with it;
// - some member lies under the content folder, and each folder on the way to it, where the
//   archive names it, is a folder: no file or link stands where the layout needs a folder.
// Apart from that rule, no member may be the one whose place in the target the install log takes.
class PackMembersCheck {
public:
    // `unpacking` is wide and ends in "\"; `contentFolder` is "mx5300alfa\services\tamborels\"
    // and, in the library layout, "designs\" after it. `logMember` is the member, "\"-separated,
    // that would be placed where the install log is written (LogMemberPath), or empty.
    PackMembersCheck(const WideString& unpacking, const WideString& contentFolder, const WideString& logMember = {});

    // Checks one more member. False once a problem is found: the members after it need no look.
    bool Add(const archives::Member& member);

    // Why the archive cannot be installed, in words for the install log, once all its members
    // were added; empty when it can.
    std::string Problem() const;

    // The member that would be placed where the install log is written, as the archive names it;
    // empty when there is none.
    const std::string& LogMember() const { return logMember_; }

private:
    std::string MemberProblem(const archives::Member& member);

    std::size_t unpackingLength_;
    WideString content_;      // the content folder in capitals
    WideString contentName_;  // the content folder as given, for the messages
    WideString unpackingName_;  // where a member would land on the unpacking folder, in capitals
    WideString logPath_;        // the member that the log's place takes, in capitals
    std::string logMember_;
    // Each name of the archive by the number of its folder and its spelling without regard to
    // case: its own spelling and number. Folders are numbered as they are first met, so a name
    // costs one look-up however deep it lies.
    struct Known {
        WideString spelling;
        std::size_t number;
    };
    std::unordered_map<WideString, Known> names_;
    bool anyInTopFolder_ = false;
    bool anyInContent_ = false;
    std::string problem_;
};
