// The changes that install a pack, planned whole before the first is made: renames that never replace, and the folders they need.
#pragma once

#include "base/WideString.h"
#include "win32/Win32Types.h"

#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

// One change of a commit. Its entries are named by the plan's numbers of their folder and their
// name, so that a plan of a hundred thousand renames keeps each folder's path once.
struct CommitStep {
    enum class Kind : std::uint8_t {
        MakeFolder,    // the folder `folder`\`name` is made, with `attributes` where they are not 0;
                       // undone by removing it, empty again
        Rename,        // `folder`\`name` becomes `toFolder`\`toName`, a name that nothing holds
        RemoveFolder,  // the empty folder `folder`\`name` goes; undone by making it with `attributes`
        Pause,         // the run waits a second; nothing changes
    };
    Kind kind = Kind::Pause;
    std::uint32_t folder = 0;
    std::uint32_t name = 0;
    std::uint32_t toFolder = 0;
    std::uint32_t toName = 0;
    win32::DWORD attributes = 0;
};

// The steps of a commit, in the order they are made. Folders are wide paths ending in "\", names
// single names.
class CommitPlan {
public:
    void MakeFolder(const WideString& folder, std::u16string_view name, win32::DWORD attributes = 0);
    void Rename(const WideString& folder, std::u16string_view name, const WideString& toFolder,
                std::u16string_view toName);
    void RemoveFolder(const WideString& folder, std::u16string_view name, win32::DWORD attributes);
    void Pause();

    const std::vector<CommitStep>& Steps() const { return steps_; }
    std::size_t Size() const { return steps_.size(); }

    // The entry a step changes: what it makes, renames or removes.
    WideString EntryOf(const CommitStep& step) const;
    // Where a rename puts its entry.
    WideString DestinationOf(const CommitStep& step) const;

    // The folders the plan names, by number, and its names.
    const std::vector<WideString>& Folders() const { return folders_; }
    WideString NameOf(std::uint32_t number) const;

    // The numbers of a folder and a name, given for them afresh where the plan has none yet.
    std::uint32_t FolderNumber(const WideString& folder);
    std::uint32_t NameNumber(std::u16string_view name);
    // A step as a journal gives it back, its numbers already the plan's.
    void Add(const CommitStep& step) { steps_.push_back(step); }
    // Room for about `steps` steps of one name each, so that a plan of many steps grows in one go.
    void Reserve(std::size_t steps);

private:
    std::vector<WideString> folders_;
    std::unordered_map<WideString, std::uint32_t> folderNumbers_;
    // Each name as two bytes of its length in units, the highest bit set where its units take two
    // bytes each, then its units: a byte a unit where every unit fits one, as most names' do, and no
    // allocation of its own per name.
    std::string names_;
    std::vector<CommitStep> steps_;
};
