// The names an archive holds, each by its folder, compared without regard to case: a few bytes per name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Each name met, under the number of the folder it lies in. A name is kept as its spelling in one
// arena and a 64-bit fingerprint of its folder and its upper case; two names whose fingerprints
// agree are compared in full, so that a collision of fingerprints never makes two names one.
// A pack of a million members costs some tens of megabytes here, not a map of whole paths.
class FolderNames {
public:
    // The number of the folder that holds the archive's top names.
    static constexpr std::uint32_t Top = 0;

    struct Found {
        std::uint32_t number;        // the name's own number, as a folder of names below it
        std::u16string_view known;   // the spelling it was first met in
    };

    // The name `spelling`, whose upper case is `upper`, in the folder `folder`: the entry met before
    // under any spelling of the same upper case, or a new one for this spelling. The view of the
    // known spelling lasts until the next call.
    Found Meet(std::uint32_t folder, std::u16string_view upper, std::u16string_view spelling);

private:
    struct Entry {
        std::uint64_t fingerprint;
        std::uint32_t folder;
        std::uint32_t spelling;  // where the spelling starts in the arena; a NUL ends it
    };

    bool SameName(const Entry& entry, std::uint32_t folder, std::u16string_view upper) const;
    std::u16string_view SpellingOf(const Entry& entry) const;
    void Grow();

    std::vector<Entry> entries_;       // by number less one
    std::vector<std::uint32_t> slots_;  // open addressing: an entry's number, 0 for a free slot
    std::u16string arena_;
};
