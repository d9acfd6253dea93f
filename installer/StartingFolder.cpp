// StartingFolderOf: the folder as it stands, or by its short form, within MAX_PATH.
#include "StartingFolder.h"

#include "tnt/TntSysUtils.h"
#include "win32/CodePage.h"
#include "win32/ShortPathName.h"

namespace {

bool Fits(const WideString& folder, std::size_t room)
{
    return WideIncludeTrailingBackslash(folder).size() + room <= LongestStartingFolder;
}

}  // namespace

std::optional<std::string> StartingFolderOf(const std::string& folder, std::size_t room)
{
    const WideString wide = win32::AnsiToWide(folder);
    if (Fits(wide, room)) return folder;
    const auto shortForm = win32::GetShortPathNameW(wide);
    if (!shortForm || !Fits(*shortForm, room)) return std::nullopt;
    return win32::WideToAnsi(WideIncludeTrailingBackslash(*shortForm));
}
