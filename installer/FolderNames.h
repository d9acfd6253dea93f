// The names an archive holds, each by its folder, compared without regard to case: a few bytes per name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Each name met, under the number of the folder it lies in. A name is kept as its spelling in one
// arena (a byte per unit where every unit fits one, as most names' do) and a 64-bit fingerprint of
// its folder and its upper case; two names whose fingerprints agree are compared in full, so that a
// collision of fingerprints never makes two names one. A name costs some 40 bytes here, and a pack
// of a million members some tens of megabytes, not a map of whole paths.
class FolderNames {
public:
    // The number of the folder that holds the archive's top names.
    static constexpr std::uint32_t Top = 0;

    struct Found {
        std::uint32_t number;  // the name's own number, as a folder of names below it
        bool spelledAlike;     // it was first met in the same spelling
    };

    // The name `spelling`, whose upper case is `upper`, in the folder `folder`: the entry met before
    // under any spelling of the same upper case, or a new one for this spelling.
    Found Meet(std::uint32_t folder, std::u16string_view upper, std::u16string_view spelling);

    // The entry that Meet made for `upper` in the folder `folder`, compared with `spelling`; none
    // where no spelling of it was met.
    std::optional<Found> Find(std::uint32_t folder, std::u16string_view upper, std::u16string_view spelling) const;

    // The spelling that the name numbered `number` was first met in, and the folder it lies in.
    std::u16string SpellingOf(std::uint32_t number) const;
    std::uint32_t FolderOf(std::uint32_t number) const { return entries_.at(number - 1).folder; }
    // How many names were met: their numbers run from 1 to it.
    std::size_t Count() const { return entries_.size(); }

private:
    struct Entry {
        std::uint64_t fingerprint;
        std::uint32_t folder;
        std::uint32_t spelling;  // where the spelling's length starts in the arena
    };

    // A spelling as the arena keeps it.
    class Kept {
    public:
        Kept(const std::string& arena, std::uint32_t at);
        std::size_t Size() const { return size_; }
        char16_t operator[](std::size_t index) const
        {
            return narrow_ ? units_[index] : static_cast<char16_t>(units_[2 * index] | (units_[2 * index + 1] << 8));
        }
        bool operator==(std::u16string_view spelling) const;

    private:
        const unsigned char* units_;
        std::size_t size_;
        bool narrow_;
    };

    bool SameName(const Entry& entry, std::uint32_t folder, std::u16string_view upper) const;
    // The slot that holds the entry of `upper` in `folder`, or the free slot where it would go.
    std::size_t SlotOf(std::uint64_t fingerprint, std::uint32_t folder, std::u16string_view upper) const;
    void Keep(std::u16string_view spelling);
    void Grow();

    std::vector<Entry> entries_;        // by number less one
    std::vector<std::uint32_t> slots_;  // open addressing: an entry's number, 0 for a free slot
    // Each spelling as four bytes of its length in units, the highest bit set where it takes two
    // bytes a unit, then its units.
    std::string arena_;
};
