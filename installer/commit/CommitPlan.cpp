// CommitPlan: the steps of a commit, each folder's path kept once and every name in one arena.
#include "CommitPlan.h"

void CommitPlan::MakeFolder(const WideString& folder, std::u16string_view name, win32::DWORD attributes)
{
    CommitStep step{CommitStep::Kind::MakeFolder, FolderNumber(folder), NameNumber(name)};
    step.attributes = attributes;
    steps_.push_back(step);
}

void CommitPlan::Rename(const WideString& folder, std::u16string_view name, const WideString& toFolder,
                        std::u16string_view toName)
{
    CommitStep step{CommitStep::Kind::Rename, FolderNumber(folder), NameNumber(name)};
    step.toFolder = FolderNumber(toFolder);
    step.toName = toName == name ? step.name : NameNumber(toName);
    steps_.push_back(step);
}

void CommitPlan::RemoveFolder(const WideString& folder, std::u16string_view name, win32::DWORD attributes)
{
    CommitStep step{CommitStep::Kind::RemoveFolder, FolderNumber(folder), NameNumber(name)};
    step.attributes = attributes;
    steps_.push_back(step);
}

void CommitPlan::Pause() { steps_.push_back({}); }

WideString CommitPlan::EntryOf(const CommitStep& step) const
{
    WideString path = folders_[step.folder];
    path += NameOf(step.name);
    return path;
}

WideString CommitPlan::DestinationOf(const CommitStep& step) const
{
    WideString path = folders_[step.toFolder];
    path += NameOf(step.toName);
    return path;
}

std::u16string_view CommitPlan::NameOf(std::uint32_t number) const
{
    return std::u16string_view(names_).substr(number + 1, names_[number]);
}

std::uint32_t CommitPlan::FolderNumber(const WideString& folder)
{
    const auto [known, added] = folderNumbers_.try_emplace(folder, static_cast<std::uint32_t>(folders_.size()));
    if (added) folders_.push_back(folder);
    return known->second;
}

std::uint32_t CommitPlan::NameNumber(std::u16string_view name)
{
    const auto number = static_cast<std::uint32_t>(names_.size());
    names_ += static_cast<char16_t>(name.size());
    names_ += name;
    return number;
}
