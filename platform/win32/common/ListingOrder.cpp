// PutInListingOrder: a host's listing sorted as NTFS sorts a folder's names.
#include "win32/common/ListingOrder.h"

#include "win32/CaseFolding.h"

#include <algorithm>
#include <cstddef>

namespace win32::common {

namespace {

struct SortKey {
    WideString upper;  // the Windows form in upper case
    std::size_t entry;
};

WideString UpperCaseOf(WideString name)
{
    for (char16_t& unit : name) unit = UpperCaseUnit(unit);
    return name;
}

}  // namespace

void PutInListingOrder(std::vector<host::ListedEntry>& entries)
{
    // Each name is folded once, not once in each of the sort's comparisons; the Windows forms
    // themselves are made again only for the rare names alike in upper case.
    std::vector<SortKey> keys;
    keys.reserve(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) keys.push_back({UpperCaseOf(host::WindowsNameOf(entries[i].name)), i});
    std::sort(keys.begin(), keys.end(), [&](const SortKey& a, const SortKey& b) {
        if (const auto order = a.upper <=> b.upper; order != 0) return order < 0;
        return host::WindowsNameOf(entries[a.entry].name) < host::WindowsNameOf(entries[b.entry].name);
    });
    std::vector<host::ListedEntry> sorted;
    sorted.reserve(entries.size());
    for (const SortKey& key : keys) sorted.push_back(std::move(entries[key.entry]));
    entries = std::move(sorted);
}

}  // namespace win32::common
