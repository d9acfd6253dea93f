// The order in which NTFS lists a folder's names, given to the listings of hosts whose folders list theirs otherwise.
#pragma once

#include "base/WideString.h"
#include "win32/CaseFolding.h"

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

namespace win32::common {

// Puts `entries` in the order an NTFS folder lists them, `windowsNameOf(entry)` giving each entry's
// name in Windows form: by the upper case (UpperCaseUnit) of those names, compared as ordinal UTF-16
// units, a name before every longer one that it begins. Names alike in upper case (case twins, which
// a Linux folder may hold) follow by their own units, upper case first ("A" before "a"); a host name
// that is not UTF-8 sorts by the lone surrogates U+DC80 + byte that stand for its bytes. Two entries
// of a folder never have one Windows form, so one folder lists alike whatever order its file
// system keeps.
template <class Entry, class WindowsNameOf>
void PutInListingOrder(std::vector<Entry>& entries, WindowsNameOf windowsNameOf)
{
    // Each name is folded once, not once in each of the sort's comparisons; the Windows forms
    // themselves are made again only for the rare names alike in upper case.
    struct SortKey {
        WideString upper;
        std::size_t entry;
    };
    std::vector<SortKey> keys;
    keys.reserve(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        WideString upper = windowsNameOf(entries[i]);
        for (char16_t& unit : upper) unit = UpperCaseUnit(unit);
        keys.push_back({std::move(upper), i});
    }
    std::sort(keys.begin(), keys.end(), [&](const SortKey& a, const SortKey& b) {
        if (const auto order = a.upper <=> b.upper; order != 0) return order < 0;
        return windowsNameOf(entries[a.entry]) < windowsNameOf(entries[b.entry]);
    });
    std::vector<Entry> sorted;
    sorted.reserve(entries.size());
    for (const SortKey& key : keys) sorted.push_back(std::move(entries[key.entry]));
    entries = std::move(sorted);
}

}  // namespace win32::common
