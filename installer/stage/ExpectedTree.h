// What the checks read of an archive, as tar must leave it in its folder: every member with its kind and size, and the folders on the way to them.
#pragma once

#include "FolderNames.h"

#include "archive/ArchiveMembers.h"
#include "base/WideString.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The tree an archive's members make, built as the checks pass each member and numbered as the
// checks number its names (PackMembersCheck), and held against what tar wrote: the checks' reading
// of the archive is the one that counts, whatever program unpacks it.
class ExpectedTree {
public:
    // Adds `member`, which the checks passed and numbered `number` among `names` numbers in all; a
    // hard link takes the size of the file it names, numbered `linkTarget`.
    void Add(const archives::Member& member, std::uint32_t number, std::uint32_t linkTarget, std::size_t names);

    // Takes the checks' names once the archive was read: the numbers of every member added.
    void Adopt(FolderNames names);

    // Compares the folder `folder` (wide, ending in "\") in which tar unpacked the archive with the
    // members added: every entry there must be a member, or a folder on the way to one, of the
    // member's kind and spelt as the archive spells it, a file of its member's size; and every
    // member must be there. `copy` is the name of the archive's own copy, which lies in `folder`
    // beside the members. Empty when they agree; otherwise the first difference, naming the entry.
    // Links are never followed: a link is an entry of its own kind.
    std::string DifferenceIn(const WideString& folder, const WideString& copy);

    // How many names the tree holds, members and the folders on the way to them.
    std::size_t Entries() const { return expected_.size(); }

private:
    enum class Kind : std::uint8_t { Folder, File, Other };
    // Eight bytes a name: a pack of a million members keeps eight megabytes here.
    struct Expected {
        std::uint64_t size : 61 = 0;
        Kind kind : 2 = Kind::Folder;
        bool seen : 1 = false;
    };

    // The number of the name `name` in the folder `folder`, made for it when it is new.
    FolderNames::Found Meet(std::uint32_t folder, std::u16string_view name);
    // The path of the name numbered `number`, "\"-separated, for the log.
    std::string PathOf(std::uint32_t number) const;

    FolderNames names_;
    std::vector<Expected> expected_;  // by number less one
    WideString upper_;
};
