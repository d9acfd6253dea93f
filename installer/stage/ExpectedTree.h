// What the checks read of an archive, as tar must leave it in its folder: every member with its kind and size, and the folders on the way to them.
#pragma once

#include "FolderNames.h"

#include "archive/ArchiveMembers.h"
#include "base/WideString.h"

#include <cstdint>
#include <string>
#include <vector>

// The tree an archive's members make, built as the checks pass each member, and held against what
// tar wrote: the checks' reading of the archive is the one that counts, whatever program unpacks it.
class ExpectedTree {
public:
    // Adds `member`, which the checks passed: a hard link takes the size of the file it names.
    void Add(const archives::Member& member);

    // Compares the folder `folder` (wide, ending in "\") in which tar unpacked the archive with the
    // members added: every entry there must be a member, or a folder on the way to one, of the
    // member's kind and spelt as the archive spells it, a file of its member's size; and every
    // member must be there. `copy` is the name of the archive's own copy, which lies in `folder`
    // beside the members. Empty when they agree; otherwise the first difference, naming the entry.
    // Links are never followed: a link is an entry of its own kind.
    std::string DifferenceIn(const WideString& folder, const WideString& copy);

    std::size_t Entries() const { return expected_.size(); }

private:
    enum class Kind : std::uint8_t { Folder, File, Other };
    struct Expected {
        std::uint64_t size = 0;
        Kind kind = Kind::Folder;
        bool seen = false;
    };

    // The number of the name `name` in the folder `folder`, made for it when it is new.
    FolderNames::Found Meet(std::uint32_t folder, std::u16string_view name);
    // The number of the member `path` ("/"-separated) and of each folder on its way, made where new.
    std::uint32_t NumberOf(const WideString& path);
    // The path of the name numbered `number`, "\"-separated, for the log.
    std::string PathOf(std::uint32_t number) const;

    FolderNames names_;
    std::vector<Expected> expected_;  // by number less one
    WideString upper_;
};
