// FolderNames: an open-addressed table of fingerprints over the entries, the spellings in one arena.
#include "FolderNames.h"

#include "MemberNames.h"

namespace {

// The first slots a table has; it doubles before it is half full, so a look-up rarely probes twice.
constexpr std::size_t FirstSlots = 1024;

// FNV-1a over the folder's number and the units, then a finishing mix so that every bit of the
// result depends on every unit: the low bits pick the slot.
std::uint64_t FingerprintOf(std::uint32_t folder, std::u16string_view upper)
{
    std::uint64_t hash = 0xCBF29CE484222325ULL ^ folder;
    for (const char16_t unit : upper) hash = (hash ^ unit) * 0x100000001B3ULL;
    hash ^= hash >> 33;
    hash *= 0xFF51AFD7ED558CCDULL;
    hash ^= hash >> 33;
    return hash;
}

}  // namespace

FolderNames::Found FolderNames::Meet(std::uint32_t folder, std::u16string_view upper, std::u16string_view spelling)
{
    if ((entries_.size() + 1) * 2 > slots_.size()) Grow();
    const std::uint64_t fingerprint = FingerprintOf(folder, upper);
    const std::size_t mask = slots_.size() - 1;
    std::size_t slot = fingerprint & mask;
    for (; slots_[slot] != 0; slot = (slot + 1) & mask) {
        const Entry& entry = entries_[slots_[slot] - 1];
        if (entry.fingerprint == fingerprint && SameName(entry, folder, upper)) return {slots_[slot], SpellingOf(entry)};
    }
    entries_.push_back({fingerprint, folder, static_cast<std::uint32_t>(arena_.size())});
    arena_.append(spelling);
    arena_.push_back(u'\0');
    slots_[slot] = static_cast<std::uint32_t>(entries_.size());
    return {slots_[slot], SpellingOf(entries_.back())};
}

bool FolderNames::SameName(const Entry& entry, std::uint32_t folder, std::u16string_view upper) const
{
    if (entry.folder != folder) return false;
    const std::u16string_view known = SpellingOf(entry);
    if (known.size() != upper.size()) return false;
    for (std::size_t i = 0; i < known.size(); ++i) {
        if (UpperCaseUnit(known[i]) != upper[i]) return false;
    }
    return true;
}

std::u16string_view FolderNames::SpellingOf(const Entry& entry) const
{
    const std::u16string_view rest = std::u16string_view(arena_).substr(entry.spelling);
    return rest.substr(0, rest.find(u'\0'));
}

void FolderNames::Grow()
{
    slots_.assign(slots_.empty() ? FirstSlots : slots_.size() * 2, 0);
    const std::size_t mask = slots_.size() - 1;
    for (std::uint32_t number = 1; number <= entries_.size(); ++number) {
        std::size_t slot = entries_[number - 1].fingerprint & mask;
        while (slots_[slot] != 0) slot = (slot + 1) & mask;
        slots_[slot] = number;
    }
}
