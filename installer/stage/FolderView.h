// A folder's entries as the stage's merge and the commit find them: read from the disk once, then changed as names are taken away and given.
#pragma once

#include "base/WideString.h"
#include "win32/Win32Types.h"

#include <cstddef>
#include <optional>
#include <string_view>
#include <unordered_set>

// The entries of one folder, looked up by name as Windows compares names (without regard to case,
// by Unicode's simple upper case), on every host. Each entry keeps its own spelling alone.
class FolderView {
public:
    struct Entry {
        WideString name;  // as it is spelt
        win32::DWORD attributes = 0;
        bool planned = false;  // given by the plan, not read from the disk
        bool IsRealFolder() const;
    };

    // The entries of `folder` (ending in "\"), hidden and system ones too; "." and ".." left out.
    // None, with the last error set, when the folder cannot be read.
    static std::optional<FolderView> Read(const WideString& folder);
    // A folder that nothing is in yet.
    FolderView() = default;

    // The entry of the name `name` in any case; null when the folder holds none.
    const Entry* Find(std::u16string_view name) const;
    void Remove(std::u16string_view name);
    // An entry that the plan gives the folder.
    void Add(WideString name, win32::DWORD attributes);
    std::size_t Size() const { return entries_.size(); }

private:
    // A name's hash and equality in upper case, for entries and bare names alike.
    struct UpperCaseHash {
        using is_transparent = void;
        std::size_t operator()(std::u16string_view name) const;
        std::size_t operator()(const Entry& entry) const { return (*this)(entry.name); }
    };
    struct UpperCaseEqual {
        using is_transparent = void;
        bool operator()(std::u16string_view a, std::u16string_view b) const;
        bool operator()(const Entry& a, const Entry& b) const { return (*this)(a.name, b.name); }
        bool operator()(const Entry& a, std::u16string_view b) const { return (*this)(a.name, b); }
        bool operator()(std::u16string_view a, const Entry& b) const { return (*this)(a, b.name); }
    };

    std::unordered_set<Entry, UpperCaseHash, UpperCaseEqual> entries_;
};
