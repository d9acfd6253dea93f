// The plain Win32 value types, the date-time value, and the file attribute bits that the file services speak in.
#pragma once

#include <cstdint>

namespace win32 {

using DWORD = std::uint32_t;

// Local time as days since 30 December 1899, the time of day as the fraction.
using TDateTime = double;

// Attribute bits, named as the Delphi run-time names them so they cannot clash with
// the macros of <windows.h> when this layer is built for Windows.
inline constexpr DWORD faReadOnly = 0x01;
inline constexpr DWORD faHidden = 0x02;
inline constexpr DWORD faSysFile = 0x04;
inline constexpr DWORD faVolumeID = 0x08;
inline constexpr DWORD faDirectory = 0x10;
inline constexpr DWORD faArchive = 0x20;
inline constexpr DWORD faAnyFile = 0x3F;
inline constexpr DWORD faNormal = 0x80;
inline constexpr DWORD faReparsePoint = 0x400;

// What a failed attribute read yields: every bit set, the folder bit among them.
inline constexpr DWORD InvalidFileAttributes = 0xFFFFFFFF;

}  // namespace win32
