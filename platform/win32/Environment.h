// The process's environment variables, as GetEnvironmentVariableW and SetEnvironmentVariableW keep them.
#pragma once

#include "tnt/WideString.h"

#include <optional>

namespace win32 {

// The value of the variable `name`; none when it is not set.
std::optional<WideString> GetEnvironmentVariableW(const WideString& name);

// Sets the variable `name` to `value`, or removes it when `value` is none. Programs started
// afterwards inherit it. False, with the last error set, for a name that no variable can have.
bool SetEnvironmentVariableW(const WideString& name, const std::optional<WideString>& value);

}  // namespace win32
