// InstallLog: the local time before each line, the 8-bit text as plain UTF-8.
#include "InstallLog.h"

#include "win32/CodePage.h"
#include "win32/ErrorText.h"
#include "win32/FileAttributes.h"
#include "win32/LastError.h"
#include "win32/LocalTime.h"

#include <cstdio>

namespace {

// The local time as "2026-12-15 18:30:01.042 ".
std::string Stamp()
{
    const win32::DateTimeParts now = win32::DecodeDateTime(win32::Now());
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%03d ", now.year, now.month, now.day, now.hour,
                  now.minute, now.second, now.millisecond);
    return text;
}

// 8-bit text as plain UTF-8: the code page is UTF-8 already, but a byte that names no character (of a
// host name that is not UTF-8) is kept in it as it came; in the log it becomes U+FFFD.
std::string Utf8Of(const std::string& text)
{
    WideString wide = win32::AnsiToWide(text);
    for (char16_t& unit : wide) {
        if (win32::IsEscapedByte(unit)) unit = u'\uFFFD';
    }
    return win32::WideToAnsi(wide);
}

// Why the log could not be created, and what to do about it.
std::string WhyNotCreated(win32::DWORD error)
{
    switch (error) {
    case win32::ErrorPathNotFound: return "its folder does not exist. Give /LOG a file in a folder that exists.";
    case win32::ErrorAccessDenied:
        return "a folder or a read-only file has that name. Give /LOG a file that may be written.";
    case win32::ErrorSharingViolation:
        return "another program holds it open. Close that program, or give /LOG another file.";
    case win32::ErrorInvalidName: return "it is not a valid file name. Give /LOG a valid one.";
    default: return win32::SystemErrorText(error) + ". Give /LOG another file.";
    }
}

}  // namespace

std::unique_ptr<InstallLog> InstallLog::Create(const std::string& file, std::string& problem)
{
    auto output = win32::CreateOutputFile(win32::AnsiToWide(file));
    if (!output) {
        problem = "The install log " + file + " cannot be written: " + WhyNotCreated(win32::GetLastError()) +
                  " Nothing was installed.";
        return nullptr;
    }
    return std::make_unique<InstallLog>(file, std::move(output));
}

std::string InstallLog::FolderLogName(int number)
{
    const win32::DateTimeParts today = win32::DecodeDateTime(win32::Now());
    char name[64];
    std::snprintf(name, sizeof name, "Tamborels V2 Setup Log %04d-%02d-%02d #%03d.txt", today.year, today.month,
                  today.day, number);
    return name;
}

std::unique_ptr<InstallLog> InstallLog::CreateInFolder(const std::string& folder,
                                                     const std::function<std::string(const std::string&)>& problemOf,
                                                     std::string& problem)
{
    // Enough for a log a minute all day; past that, something else fills the folder.
    constexpr int MostLogsADay = 9999;
    for (int number = 1; number <= MostLogsADay; ++number) {
        const std::string file = folder + FolderLogName(number);
        const WideString fileW = win32::AnsiToWide(file);
        // A link is judged as an entry, never by what it leads to: its name is simply taken.
        if (win32::GetFileAttributesW(fileW) != win32::InvalidFileAttributes) continue;
        if (const win32::DWORD error = win32::GetLastError(); error != win32::ErrorFileNotFound) {
            problem = "The install log cannot be written in " + folder + ": " + WhyNotCreated(error) +
                      " Nothing was installed.";
            return nullptr;
        }
        if (problem = problemOf(file); !problem.empty()) return nullptr;
        if (auto output = win32::CreateOutputFile(fileW, win32::OutputCreation::New)) {
            return std::make_unique<InstallLog>(file, std::move(output));
        }
        // Another program took the name since it was found free.
        const win32::DWORD error = win32::GetLastError();
        if (error != win32::ErrorFileExists && error != win32::ErrorAlreadyExists) {
            problem = "The install log cannot be written in " + folder + ": " + WhyNotCreated(error) +
                      " Nothing was installed.";
            return nullptr;
        }
    }
    problem = "The install log cannot be written in " + folder + ": every name for today's logs is taken. Give "
              "/LOG a file. Nothing was installed.";
    return nullptr;
}

void InstallLog::Write(const std::string& text)
{
    const std::string stamp = Stamp();
    std::string lines;
    std::size_t start = 0;
    do {
        const std::size_t end = text.find('\n', start);
        lines += stamp + Utf8Of(text.substr(start, end == std::string::npos ? std::string::npos : end - start)) + "\n";
        start = end == std::string::npos ? text.size() + 1 : end + 1;
    } while (start <= text.size());
    file_->Write(lines);
}
