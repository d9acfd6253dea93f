// The TavrelLib10 logging library as the program binds it: its two functions and its name tables.
#pragma once

#include <array>
#include <cstdint>

#if defined(_WIN32)
#define TAVREL_CALL __stdcall
#else
#define TAVREL_CALL
#endif

// Texts cross this interface in the counted wide-string layout: the pointer names
// the first UTF-16 unit, a 32-bit length in bytes stands just before it, and a
// zero unit follows the last. An empty text is a null pointer.
using TavrelText = const char16_t*;

extern "C" {

// Stores one record in the log `logName`. `format`, `level` and `tabMode` index
// LogFormatNames, LogLevelNames and TabModeNames; `section` and `category` group
// records; `indent` and `options` are for callers that lay records out.
void TAVREL_CALL TavrelInsert(TavrelText logName, TavrelText text, std::int32_t format, std::int32_t indent,
                              std::int32_t level, TavrelText section, TavrelText category, std::int32_t options,
                              std::int32_t tabMode);

// Flushes and closes every log the library holds open.
void TAVREL_CALL TavrelFinalize();
}

inline constexpr std::array<const char*, 4> LogLevelNames{"None", "Minimal", "Normal", "Maximum"};
inline constexpr std::array<const char*, 6> LogFormatNames{"Text", "Ini", "Xml", "Web", "Promp", "Db"};
inline constexpr std::array<const char*, 3> TabModeNames{"Tab Dec", "Tab None", "Tab Inc"};
