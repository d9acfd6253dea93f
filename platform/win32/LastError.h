// The Win32 last-error code: why the calling thread's last failed service call failed.
#pragma once

#include "win32/Win32Types.h"

namespace win32 {

// The codes Windows gives, under names of our own: <windows.h> defines its ERROR_ names as macros.
inline constexpr DWORD ErrorSuccess = 0;
inline constexpr DWORD ErrorFileNotFound = 2;
inline constexpr DWORD ErrorPathNotFound = 3;
inline constexpr DWORD ErrorTooManyOpenFiles = 4;
inline constexpr DWORD ErrorAccessDenied = 5;
inline constexpr DWORD ErrorInvalidHandle = 6;
inline constexpr DWORD ErrorNotEnoughMemory = 8;
inline constexpr DWORD ErrorNotSameDevice = 17;
inline constexpr DWORD ErrorNoMoreFiles = 18;
inline constexpr DWORD ErrorWriteProtect = 19;
inline constexpr DWORD ErrorSharingViolation = 32;
inline constexpr DWORD ErrorLockViolation = 33;
inline constexpr DWORD ErrorNotSupported = 50;
inline constexpr DWORD ErrorBadNetPath = 53;
inline constexpr DWORD ErrorBadDevType = 66;
inline constexpr DWORD ErrorFileExists = 80;
inline constexpr DWORD ErrorInvalidParameter = 87;
inline constexpr DWORD ErrorDiskFull = 112;
inline constexpr DWORD ErrorInvalidName = 123;
inline constexpr DWORD ErrorDirNotEmpty = 145;
inline constexpr DWORD ErrorBadPathname = 161;
inline constexpr DWORD ErrorAlreadyExists = 183;
inline constexpr DWORD ErrorBadExeFormat = 193;
inline constexpr DWORD ErrorEnvVarNotFound = 203;
inline constexpr DWORD ErrorFilenameExcedRange = 206;
inline constexpr DWORD ErrorFileTooLarge = 223;
inline constexpr DWORD ErrorVirusInfected = 225;
inline constexpr DWORD ErrorDirectory = 267;
inline constexpr DWORD ErrorDeletePending = 303;
inline constexpr DWORD ErrorIoDevice = 1117;
inline constexpr DWORD ErrorAccessDisabledByPolicy = 1260;
inline constexpr DWORD ErrorCantResolveFilename = 1921;
inline constexpr DWORD ErrorSystemIntegrityPolicyViolation = 4551;

// The code of the calling thread's last failure. Every service of this layer that
// fails sets it; one that succeeds may leave it as it was, as Win32 services do.
DWORD GetLastError();

void SetLastError(DWORD code);

}  // namespace win32
