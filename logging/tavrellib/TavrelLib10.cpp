// TavrelLib10 for POSIX hosts: each record becomes one UTF-8 line of <log name>.log in the temporary folder.
#include "U_TavrelHeader.h"

#include "CountedWideString.h"

#include "win32/CodePage.h"

#include <cstdlib>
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
// temporary folder is replaced.
std::string LogFileName(const WideString& logName)
{
    std::string name = logName.empty() ? "TavrelLib10" : win32::WideToAnsi(logName);
    for (char& c : name) {
        if (c == '/' || c == '\0') c = '_';
    }
    if (name.front() == '.') name.front() = '_';
    return name + ".log";
}

std::string TemporaryFolder()
{
    const char* folder = std::getenv("TMPDIR");
    return folder != nullptr && *folder != '\0' ? folder : "/tmp";
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) void TAVREL_CALL TavrelInsert(TavrelText logName, TavrelText text,
                                                                      std::int32_t, std::int32_t, std::int32_t,
                                                                      TavrelText, TavrelText, std::int32_t,
                                                                      std::int32_t)
{
    const std::string fileName = LogFileName(ReadText(logName));
    const std::string line = win32::WideToAnsi(ReadText(text));
    const std::lock_guard lock(logsGuard);
    auto [log, added] = openLogs.try_emplace(fileName);
    if (added) log->second.open(TemporaryFolder() + "/" + fileName, std::ios::app | std::ios::binary);
    log->second << line << '\n';
}

__attribute__((visibility("default"))) void TAVREL_CALL TavrelFinalize()
{
    const std::lock_guard lock(logsGuard);
    openLogs.clear();
}
}
