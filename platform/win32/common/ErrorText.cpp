// SystemErrorText on every host: Windows' English words of each code this layer sets, the host's for the others.
#include "win32/ErrorText.h"

#include "win32/LastError.h"
#include "win32/common/HostErrorText.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <string_view>

namespace win32 {

namespace {

struct CodeWords {
    DWORD code;
    std::string_view words;
};

// Windows' own message texts, word for word, of every code that a service of this layer sets on
// either host, so that a message reads the same on Linux as on Windows.
constexpr CodeWords Known[] = {
    {ErrorSuccess, "The operation completed successfully."},
    {ErrorFileNotFound, "The system cannot find the file specified."},
    {ErrorPathNotFound, "The system cannot find the path specified."},
    {ErrorTooManyOpenFiles, "The system cannot open the file."},
    {ErrorAccessDenied, "Access is denied."},
    {ErrorInvalidHandle, "The handle is invalid."},
    {ErrorNotEnoughMemory, "Not enough memory resources are available to process this command."},
    {ErrorNotSameDevice, "The system cannot move the file to a different disk drive."},
    {ErrorNoMoreFiles, "There are no more files."},
    {ErrorWriteProtect, "The media is write protected."},
    {ErrorSharingViolation, "The process cannot access the file because it is being used by another process."},
    {ErrorLockViolation,
     "The process cannot access the file because another process has locked a portion of the file."},
    {ErrorNotSupported, "The request is not supported."},
    {ErrorBadNetPath, "The network path was not found."},
    {ErrorBadDevType, "The network resource type is not correct."},
    {ErrorFileExists, "The file exists."},
    {ErrorInvalidParameter, "The parameter is incorrect."},
    {ErrorDiskFull, "There is not enough space on the disk."},
    {ErrorInvalidName, "The filename, directory name, or volume label syntax is incorrect."},
    {ErrorDirNotEmpty, "The directory is not empty."},
    {ErrorBadPathname, "The specified path is invalid."},
    {ErrorAlreadyExists, "Cannot create a file when that file already exists."},
    {ErrorBadExeFormat, "%1 is not a valid Win32 application."},
    {ErrorEnvVarNotFound, "The system could not find the environment option that was entered."},
    {ErrorFilenameExcedRange, "The filename or extension is too long."},
    {ErrorFileTooLarge, "The file size exceeds the limit allowed and cannot be saved."},
    {ErrorVirusInfected,
     "Operation did not complete successfully because the file contains a virus or potentially unwanted software."},
    {ErrorDirectory, "The directory name is invalid."},
    {ErrorDeletePending, "The file cannot be opened because it is in the process of being deleted."},
    {ErrorIoDevice, "The request could not be performed because of an I/O device error."},
    {ErrorAccessDisabledByPolicy,
     "This program is blocked by group policy. For more information, contact your system administrator."},
    {ErrorCantResolveFilename, "The name of the file cannot be resolved by the system."},
    {ErrorSystemIntegrityPolicyViolation, "An Application Control policy has blocked this file."},
};

std::optional<std::string> KnownWordsOf(DWORD code)
{
    const auto* known =
        std::find_if(std::begin(Known), std::end(Known), [&](const CodeWords& entry) { return entry.code == code; });
    if (known == std::end(Known)) return std::nullopt;
    std::string words(known->words);
    // Windows names the program in the text of a bad executable through an insert, which only its
    // caller could fill: a message without the name at hand says what it is.
    if (words.starts_with("%1")) words.replace(0, 2, "The program");
    return words;
}

// The words as one clause: without the line end a system message brings, nor the final ".".
std::string AsClause(std::string words)
{
    while (!words.empty() && (words.back() == '\r' || words.back() == '\n' || words.back() == ' ')) words.pop_back();
    if (!words.empty() && words.back() == '.') words.pop_back();
    return words;
}

}  // namespace

std::string SystemErrorText(DWORD code)
{
    const std::string number = std::to_string(code);
    std::optional<std::string> words = KnownWordsOf(code);
    if (!words) words = host::SystemMessageOf(code);
    if (!words || AsClause(*words).empty()) return "system error " + number;
    return AsClause(*words) + " (error " + number + ")";
}

}  // namespace win32
