// TFMain.RunInstallation: the old content into the backup folder, then each archive unpacked and placed.
#include "U_Main.h"

#include "ArchiveInstallation.h"
#include "OldContentBackup.h"
#include "TargetFolder.h"
#include "U_FileUtils.h"
#include "U_Installing.h"

#include "tnt/TntClasses.h"
#include "vcl/Dialogs.h"
#include "vcl/SysUtils.h"
#include "win32/CodePage.h"
#include "win32/FolderLock.h"

#include <memory>

namespace {

// An 8-bit path up to and including its last "\" or ":".
std::string FolderPartOf(const std::string& path)
{
    const std::size_t cut = path.find_last_of("\\:");
    return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

// The closing steps, on every way out of the run: the lists are released before (they are
// made after this), then the clip stops, the progress window goes and the program ends.
class ClosingSteps {
public:
    ClosingSteps() = default;
    ClosingSteps(const ClosingSteps&) = delete;
    ClosingSteps& operator=(const ClosingSteps&) = delete;
    ~ClosingSteps()
    {
        try {
            fInstalling->Animacio->Stop();
        } catch (...) {
            // The program ends all the same.
        }
        try {
            fInstalling->Hide();
        } catch (...) {
            // The program ends all the same.
        }
        Application->Terminate();
    }
};

}  // namespace

void TFMain::RunInstallation()
{
    const ClosingSteps closing;
    Hide();
    fInstalling->Show();
    fInstalling->Animacio->Play(0, fInstalling->Animacio->FrameCount(), 0);
    Application->ProcessMessages();

    // An empty target would name the root of the current drive, and no root has a folder
    // beside it to take the backup.
    const std::string target = TargetFolderOf(eInstallDir->Text());
    const std::optional<std::string> backup = BackupFolderOf(target);
    if (!backup || !DirectoryExists(target)) {
        ShowMessage("Installation directory does not exist!");
        return;
    }

    // The archives are looked for first, so that without any the target stays as it was.
    const std::string setupFolder = FolderPartOf(Application->ExeName());
    const std::unique_ptr<TTntStringList> archives =
        TFileUtils::ListFilesByMask(win32::AnsiToWide(setupFolder), u"*.tar", this);
    if (archives->Count() == 0) {
        ShowMessage("No Tar files found");
        return;
    }

    // A second setup on the same target would back up the first one's new files as old ones.
    const win32::FolderLock lock = win32::LockFolderW(win32::AnsiToWide(target));
    if (!lock.Held()) {
        ShowMessage("Another installation into " + target + " is running. Start the setup again once it has finished.");
        return;
    }

    // Nothing new may arrive while old content is still in the way of it.
    const OldContentBackup old = BackUpOldContent(target, *backup);
    if (old.leftInTarget) {
        ShowMessage("Old Tamborels could not be moved to " + *backup);
        return;
    }
    if (old.hadOldContent) ShowMessage("Old Tamborels have been copied to " + *backup);

    const ArchiveInstallation installation(setupFolder, target, LibraryTarget());
    for (int i = 0; i < archives->Count(); ++i) {
        if (!installation.Install((*archives)[i])) {
            ShowMessage("Error extracting Tar file: " + win32::WideToAnsi((*archives)[i]));
        }
    }
    ShowMessage("Installation finished!");
}
