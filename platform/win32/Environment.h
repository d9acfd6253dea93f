// The process's environment: its variables, as GetEnvironmentVariableW and SetEnvironmentVariableW keep them,
// and the folder for temporary files that they name.
#pragma once

#include "base/WideString.h"

#include <optional>

namespace win32 {

// The value of the variable `name`; none when it is not set.
std::optional<WideString> GetEnvironmentVariableW(const WideString& name);

// Sets the variable `name` to `value`, or removes it when `value` is none. Programs started
// afterwards inherit it. False, with the last error set, for a name that no variable can have.
bool SetEnvironmentVariableW(const WideString& name, const std::optional<WideString>& value);

// The user's folder for temporary files, as GetTempPathW gives it, ending in "\": on Windows
// from TMP, TEMP or the user's profile; on Linux TMPDIR when it is an absolute path, else
// /tmp, in Windows form. The folder is named, not checked: it may not exist. Empty, with
// the last error set, when Windows cannot say.
WideString GetTempPathW();

}  // namespace win32
