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

void CommitPlan::Reserve(std::size_t steps)
{
    // Most names a pack holds are a few tens of units, stored a byte a unit.
    constexpr std::size_t NameBytes = 24;
    steps_.reserve(steps);
    names_.reserve(steps * NameBytes);
}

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

namespace {

// The bit of a name's length that says its units take two bytes each.
constexpr std::uint16_t WideName = 0x8000;

}  // namespace

WideString CommitPlan::NameOf(std::uint32_t number) const
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(names_.data() + number);
    const std::uint16_t length = static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8));
    const std::size_t size = length & ~WideName;
    WideString name(size, u'\0');
    for (std::size_t i = 0; i < size; ++i) {
        name[i] = (length & WideName) != 0 ? static_cast<char16_t>(bytes[2 + 2 * i] | (bytes[3 + 2 * i] << 8))
                                           : static_cast<char16_t>(bytes[2 + i]);
    }
    return name;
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
    bool narrow = true;
    for (const char16_t unit : name) narrow = narrow && unit < 0x100;
    const auto length = static_cast<std::uint16_t>(name.size() | (narrow ? 0 : WideName));
    names_ += static_cast<char>(length & 0xFF);
    names_ += static_cast<char>(length >> 8);
    for (const char16_t unit : name) {
        names_ += static_cast<char>(unit & 0xFF);
        if (!narrow) names_ += static_cast<char>(unit >> 8);
    }
    return number;
}
