// TFMain.RunInstallation: the old content into the backup folder, then each archive unpacked and placed.
#include "U_Main.h"

#include "U_FileUtils.h"
#include "U_Functions.h"
#include "U_Installing.h"

#include "tnt/TntSysUtils.h"
#include "vcl/Dialogs.h"
#include "vcl/SysUtils.h"
#include "win32/CodePage.h"
#include "win32/CommandLine.h"
#include "win32/FileAttributes.h"
#include "win32/Folders.h"
#include "win32/Threads.h"

#include <memory>
#include <vector>

namespace {

std::string WithTrailingBackslash(std::string path)
{
    if (path.empty() || path.back() != '\\') path += '\\';
    return path;
}

// An 8-bit path up to and including its last "\" or ":".
std::string FolderPartOf(const std::string& path)
{
    const std::size_t cut = path.find_last_of("\\:");
    return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

// The backup folder beside `target` (which ends in "\"): its parent, its name, then "_OLD\".
std::string BackupFolderOf(const std::string& target)
{
    const std::string folder = target.substr(0, target.size() - 1);
    const std::string parent = FolderPartOf(folder);
    return parent + folder.substr(parent.size()) + "_OLD\\";
}

// Whether each folder on the way from `base` down through `names` is a real folder, as far
// as it exists, and no link: what an archive unpacked may not lead the run out of the target.
bool NoLinkOnTheWay(WideString path, const std::vector<const char16_t*>& names)
{
    for (const char16_t* name : names) {
        path = WideIncludeTrailingBackslash(path) + name;
        const win32::DWORD attributes = win32::GetFileAttributesW(path);
        if (attributes == win32::InvalidFileAttributes) return true;
        if ((attributes & win32::faReparsePoint) != 0 || (attributes & win32::faDirectory) == 0) return false;
    }
    return true;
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

// Deletes the archive's copy in the target folder on every way out of its turn.
class ArchiveCopy {
public:
    explicit ArchiveCopy(WideString path) : path_(std::move(path)) {}
    ArchiveCopy(const ArchiveCopy&) = delete;
    ArchiveCopy& operator=(const ArchiveCopy&) = delete;
    ~ArchiveCopy() { TFileUtils::RemoveFile(path_); }

private:
    WideString path_;
};

}  // namespace

void TFMain::RunInstallation()
{
    const ClosingSteps closing;
    Hide();
    fInstalling->Show();
    fInstalling->Animacio->Play(0, fInstalling->Animacio->FrameCount(), 0);
    Application->ProcessMessages();

    TTntStringList jpegFiles;
    const std::string target = WithTrailingBackslash(eInstallDir->Text());
    const std::string backup = BackupFolderOf(target);
    const WideString targetW = win32::AnsiToWide(target);
    const WideString backupW = win32::AnsiToWide(backup);
    if (!DirectoryExists(target)) {
        ShowMessage("Installation directory does not exist!");
        return;
    }

    // The archives are looked for first, so that without any the target stays as it was.
    const std::string setupFolder = FolderPartOf(Application->ExeName());
    const std::string tarFolder = setupFolder + "bin\\";
    const std::unique_ptr<TTntStringList> archives =
        TFileUtils::ListFilesByMask(win32::AnsiToWide(setupFolder), u"*.tar", this);
    if (archives->Count() == 0) {
        ShowMessage("No Tar files found");
        return;
    }

    CollectFiles(targetW, &jpegFiles, u"*.jpg", false, false, false);
    if (jpegFiles.Count() > 0) MoveListedFiles(targetW, backupW, &jpegFiles, true);
    const std::string masks = target + "Masks\\";
    const bool hadMasks = DirectoryExists(masks);
    if (hadMasks) {
        win32::CreateDirectoryTreeW(backupW);
        win32::Sleep(1000);
        TFileUtils::CopyOrMove(win32::AnsiToWide(masks), backupW, true, false);
    }

    // Nothing new may arrive while old content is still in the way of it.
    bool oldContentLeft = hadMasks && DirectoryExists(masks);
    for (int i = 0; i < jpegFiles.Count() && !oldContentLeft; ++i) oldContentLeft = WideFileExists(jpegFiles[i]);
    if (oldContentLeft) {
        ShowMessage("Old Tamborels could not be moved to " + backup);
        return;
    }
    if (jpegFiles.Count() > 0 || hadMasks) ShowMessage("Old Tamborels have been copied to " + backup);

    const WideString unpacked = targetW + u"mx5300alfa";
    std::vector<const char16_t*> contentFolders{u"mx5300alfa", u"services", u"tamborels"};
    if (LibraryTarget()) contentFolders.push_back(u"designs");
    WideString content = targetW;
    for (const char16_t* folder : contentFolders) content += WideString(folder) + u"\\";
    content += u"*.*";
    for (int i = 0; i < archives->Count(); ++i) {
        const std::string archive = win32::WideToAnsi((*archives)[i]);
        TFileUtils::CopyOrMove(win32::AnsiToWide(setupFolder + archive), targetW, false, false);
        const ArchiveCopy copy(targetW + (*archives)[i]);

        // The archive's name is one argument, whatever it holds.
        ExecuteAndWait("\"" + tarFolder + "tar\" xvf " + win32::QuoteArgument(archive), target);

        if (DirectoryExists(target + "mx5300alfa") && NoLinkOnTheWay(targetW, contentFolders)) {
            TFileUtils::CopyOrMove(content, targetW, true, false);
            TFileUtils::DeleteDirectory(unpacked, true, true, false, true);
        } else {
            ShowMessage("Error extracting Tar file: " + archive);
            if (DirectoryExists(target + "mx5300alfa")) TFileUtils::DeleteDirectory(unpacked, true, true, false, true);
        }
    }
    ShowMessage("Installation finished!");
}
