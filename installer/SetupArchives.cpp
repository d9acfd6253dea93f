// ListSetupArchives: the list box's listing of the archives, then a search of the folder to its end that must find the same.
#include "SetupArchives.h"

#include "U_FileUtils.h"
#include "U_WFileListBox.h"

#include "tnt/TntSysUtils.h"
#include "win32/CodePage.h"
#include "win32/ErrorText.h"
#include "win32/LastError.h"

namespace {

constexpr char16_t ArchiveMask[] = u"*.tar";

bool SameNames(const TTntStringList& a, const TTntStringList& b)
{
    if (a.Count() != b.Count()) return false;
    for (int i = 0; i < a.Count(); ++i) {
        if (a[i] != b[i]) return false;
    }
    return true;
}

}  // namespace

std::unique_ptr<TTntStringList> ListSetupArchives(const std::string& setupFolder, TWinControl* owner,
                                                  std::string& problem)
{
    const WideString folder = win32::AnsiToWide(setupFolder);
    std::unique_ptr<TTntStringList> listed = TFileUtils::ListFilesByMask(folder, ArchiveMask, owner);
    // A folder that is not there holds no archives, which the caller says itself.
    if (!WideDirectoryExists(folder)) return listed;
    TTntStringList again;
    const bool read = SearchFiles(folder, &again, ArchiveMask, sfNamesOnly);
    if (read && SameNames(*listed, again)) return listed;
    problem = "The setup folder " + setupFolder + " could not be read to its end" +
              (read ? std::string(" (its archives changed while the setup read them)")
                    : ": " + win32::SystemErrorText(win32::GetLastError())) +
              ". Check the disk or the network that holds it, then start the setup again. Nothing was changed.";
    return nullptr;
}
