// TavrelLib10, our own: each record becomes one UTF-8 line of <log name>.log in the temporary folder.
#include "U_TavrelHeader.h"

#include "CountedWideString.h"

#include "win32/CodePage.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <string>

namespace {

std::mutex logsGuard;
std::map<std::string, std::ofstream> openLogs;

WideString ReadText(TavrelText text)
{
    if (text == nullptr) return {};
    return WideString(text, CountedWideString::ByteLength(text) / sizeof(char16_t));
}

// A log name is a file name, never a path: anything that could leave the
// temporary folder, on either host, is replaced.
std::string LogFileName(const WideString& logName)
{
    std::string name = logName.empty() ? "TavrelLib10" : win32::WideToAnsi(logName);
    for (char& c : name) {
        if (c == '/' || c == '\\' || c == ':' || c == '\0') c = '_';
    }
    if (name.front() == '.') name.front() = '_';
    return name + ".log";
}

// $TMPDIR or /tmp on Linux, the user's temporary folder on Windows.
std::filesystem::path TemporaryFolder()
{
    std::error_code error;
    std::filesystem::path folder = std::filesystem::temp_directory_path(error);
    return error ? std::filesystem::path("/tmp") : folder;
}

}  // namespace

// What the library shows the program: its two functions, and nothing of what it links in.
#if defined(_WIN32)
#define TAVREL_EXPORT __declspec(dllexport)
#else
#define TAVREL_EXPORT __attribute__((visibility("default")))
#endif

extern "C" {

TAVREL_EXPORT void TAVREL_CALL TavrelInsert(TavrelText logName, TavrelText text, std::int32_t, std::int32_t,
                                            std::int32_t, TavrelText, TavrelText, std::int32_t, std::int32_t)
{
    const std::string fileName = LogFileName(ReadText(logName));
    const std::string line = win32::WideToAnsi(ReadText(text));
    const std::lock_guard lock(logsGuard);
    auto [log, added] = openLogs.try_emplace(fileName);
    if (added) log->second.open(TemporaryFolder() / fileName, std::ios::app | std::ios::binary);
    log->second << line << '\n';
}

TAVREL_EXPORT void TAVREL_CALL TavrelFinalize()
{
    const std::lock_guard lock(logsGuard);
    openLogs.clear();
}
}
