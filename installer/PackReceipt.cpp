// The receipt's name, text and file: written after an installation that ended well, removed before the next one moves anything.
#include "PackReceipt.h"

#include "SetupReport.h"
#include "SetupVersion.h"

#include "win32/CodePage.h"
#include "win32/ErrorText.h"
#include "win32/FileAttributes.h"
#include "win32/FileOperations.h"
#include "win32/FileSearch.h"
#include "win32/LastError.h"
#include "win32/LocalTime.h"
#include "win32/OutputFile.h"

#include <cstdio>

namespace {

constexpr char ReceiptPrefix[] = "tamborels-pack-";
constexpr char ReceiptExtension[] = ".receipt";
// 64 bits of the identity: enough that no two packs of one studio share a name.
constexpr std::size_t IdentityDigitsInName = 16;

std::string ArchiveLine(const ArchiveFingerprint& archive)
{
    return HexOf(archive.sha256) + " " + std::to_string(archive.bytes) + " " + archive.name;
}

std::string LocalTimeNow()
{
    const win32::DateTimeParts now = win32::DecodeDateTime(win32::Now());
    char text[24];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", now.year, now.month, now.day, now.hour,
                  now.minute, now.second);
    return text;
}

std::string Failure(const std::string& what, const std::string& path)
{
    return what + " " + path + ": " + win32::SystemErrorText(win32::GetLastError());
}

}  // namespace

std::string PackIdentityOf(const std::vector<ArchiveFingerprint>& archives)
{
    Sha256 identity;
    for (const ArchiveFingerprint& archive : archives) {
        const std::string line = ArchiveLine(archive) + "\n";
        identity.Add(line.data(), line.size());
    }
    return HexOf(identity.Finish());
}

std::string ReceiptNameOf(const std::string& identity)
{
    return ReceiptPrefix + identity.substr(0, IdentityDigitsInName) + ReceiptExtension;
}

std::string ReceiptText(const std::vector<ArchiveFingerprint>& archives, bool libraryLayout,
                        const std::string& installedAt)
{
    std::string text = "Tamborels V2 Setup receipt\n";
    text += "pack: " + PackIdentityOf(archives) + "\n";
    text += std::string("layout: ") + (libraryLayout ? "library (the designs only)" : "services (the whole content)") + "\n";
    text += std::string("setup: ") + SetupVersion + "\n";
    text += "installed: " + installedAt + "\n";
    for (const ArchiveFingerprint& archive : archives) text += "archive: " + ArchiveLine(archive) + "\n";
    return text;
}

std::string WriteReceipt(const WideString& path, const std::vector<ArchiveFingerprint>& archives, bool libraryLayout)
{
    const std::string text = ReceiptText(archives, libraryLayout, LocalTimeNow());
    bool written = false;
    {
        const std::unique_ptr<win32::OutputFile> file = win32::CreateOutputFile(path);
        written = file && file->Write(text) && file->Flush();
    }
    if (!written) {
        const win32::DWORD error = win32::GetLastError();
        const std::string problem = Failure("The receipt could not be written:", win32::WideToAnsi(path));
        win32::DeleteFileW(path);
        win32::SetLastError(error);
        return problem;
    }
    // A volume that keeps no hidden bit takes the receipt all the same, as a file anyone sees.
    if (!win32::SetFileAttributesW(path, win32::faHidden)) {
        Report.Note(Failure("The receipt could not be hidden:", win32::WideToAnsi(path)) + "; it stays visible");
    }
    return {};
}
