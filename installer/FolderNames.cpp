// FolderNames: an open-addressed table of fingerprints over the entries, the spellings in one arena.
#include "FolderNames.h"

#include "MemberNames.h"

#include <algorithm>
#include <cstring>

namespace {

// The bit of a spelling's length that says its units take two bytes each.
constexpr std::uint32_t WideSpelling = 0x80000000U;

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

FolderNames::Kept::Kept(const std::string& arena, std::uint32_t at)
{
    std::uint32_t length = 0;
    std::memcpy(&length, arena.data() + at, sizeof length);
    units_ = reinterpret_cast<const unsigned char*>(arena.data() + at + sizeof length);
    size_ = length & ~WideSpelling;
    narrow_ = (length & WideSpelling) == 0;
}

bool FolderNames::Kept::operator==(std::u16string_view spelling) const
{
    if (spelling.size() != size_) return false;
    for (std::size_t i = 0; i < size_; ++i) {
        if ((*this)[i] != spelling[i]) return false;
    }
    return true;
}

FolderNames::Found FolderNames::Meet(std::uint32_t folder, std::u16string_view upper, std::u16string_view spelling)
{
    if ((entries_.size() + 1) * 2 > slots_.size()) Grow();
    const std::uint64_t fingerprint = FingerprintOf(folder, upper);
    const std::size_t slot = SlotOf(fingerprint, folder, upper);
    if (slots_[slot] != 0) return {slots_[slot], Kept(arena_, entries_[slots_[slot] - 1].spelling) == spelling};
    entries_.push_back({fingerprint, folder, static_cast<std::uint32_t>(arena_.size())});
    Keep(spelling);
    slots_[slot] = static_cast<std::uint32_t>(entries_.size());
    return {slots_[slot], true};
}

std::optional<FolderNames::Found> FolderNames::Find(std::uint32_t folder, std::u16string_view upper,
                                                    std::u16string_view spelling) const
{
    if (slots_.empty()) return std::nullopt;
    const std::size_t slot = SlotOf(FingerprintOf(folder, upper), folder, upper);
    if (slots_[slot] == 0) return std::nullopt;
    return Found{slots_[slot], Kept(arena_, entries_[slots_[slot] - 1].spelling) == spelling};
}

std::size_t FolderNames::SlotOf(std::uint64_t fingerprint, std::uint32_t folder, std::u16string_view upper) const
{
    const std::size_t mask = slots_.size() - 1;
    std::size_t slot = fingerprint & mask;
    for (; slots_[slot] != 0; slot = (slot + 1) & mask) {
        const Entry& entry = entries_[slots_[slot] - 1];
        if (entry.fingerprint == fingerprint && SameName(entry, folder, upper)) break;
    }
    return slot;
}

std::u16string FolderNames::SpellingOf(std::uint32_t number) const
{
    const Kept kept(arena_, entries_.at(number - 1).spelling);
    std::u16string spelling(kept.Size(), u'\0');
    for (std::size_t i = 0; i < kept.Size(); ++i) spelling[i] = kept[i];
    return spelling;
}

bool FolderNames::SameName(const Entry& entry, std::uint32_t folder, std::u16string_view upper) const
{
    if (entry.folder != folder) return false;
    const Kept known(arena_, entry.spelling);
    if (known.Size() != upper.size()) return false;
    for (std::size_t i = 0; i < upper.size(); ++i) {
        if (UpperCaseUnit(known[i]) != upper[i]) return false;
    }
    return true;
}

void FolderNames::Keep(std::u16string_view spelling)
{
    const bool narrow = std::all_of(spelling.begin(), spelling.end(), [](char16_t unit) { return unit <= 0xFF; });
    const std::uint32_t length = static_cast<std::uint32_t>(spelling.size()) | (narrow ? 0 : WideSpelling);
    arena_.append(reinterpret_cast<const char*>(&length), sizeof length);
    for (const char16_t unit : spelling) {
        arena_.push_back(static_cast<char>(unit & 0xFF));
        if (!narrow) arena_.push_back(static_cast<char>(unit >> 8));
    }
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
