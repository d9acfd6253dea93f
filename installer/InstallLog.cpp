// InstallLog: the local time before each line, 8-bit text turned into UTF-8.
#include "InstallLog.h"

#include "win32/CodePage.h"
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

void AppendUtf8(std::string& out, char32_t code)
{
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// 8-bit text of the code page as UTF-8. A byte that names no character (a host name that is not
// UTF-8) and any other lone surrogate become U+FFFD: the log stays plain UTF-8 throughout.
std::string Utf8Of(const std::string& text)
{
    const WideString wide = win32::AnsiToWide(text);
    std::string utf8;
    for (std::size_t i = 0; i < wide.size(); ++i) {
        const char16_t unit = wide[i];
        const bool high = unit >= 0xD800 && unit <= 0xDBFF;
        if (high && i + 1 < wide.size() && wide[i + 1] >= 0xDC00 && wide[i + 1] <= 0xDFFF) {
            AppendUtf8(utf8, 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (wide[++i] - 0xDC00));
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            AppendUtf8(utf8, 0xFFFD);
        } else {
            AppendUtf8(utf8, unit);
        }
    }
    return utf8;
}

std::string WhyNotCreated(win32::DWORD error)
{
    switch (error) {
    case win32::ErrorPathNotFound: return "its folder does not exist";
    case win32::ErrorAccessDenied: return "a folder or a read-only file has that name";
    default: return "system error " + std::to_string(error);
    }
}

}  // namespace

std::unique_ptr<InstallLog> InstallLog::Create(const std::string& file, std::string& problem)
{
    auto output = win32::CreateOutputFile(win32::AnsiToWide(file));
    if (!output) {
        problem = "The install log " + file + " cannot be written: " + WhyNotCreated(win32::GetLastError()) +
                  ". Nothing was installed. Give /LOG a file in a folder that exists.";
        return nullptr;
    }
    return std::make_unique<InstallLog>(std::move(output));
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
