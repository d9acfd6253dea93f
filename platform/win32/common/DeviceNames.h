// The names that Windows reads as devices, whatever folder they lie in: CON, NUL, COM1, CONOUT$ and their kin.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace win32::common {

// The device that `name` (one name, no separator) stands for, in capitals ("COM1", "CONOUT$"), with
// or without an extension and blanks before it; the superscripts one, two and three count as the
// digits of COM and LPT. None for a name of no device. This is the widest rule Windows has held:
// Windows 11 no longer reads "NUL.txt" as a device, so a caller that must know what this system
// opens asks the system about the names this lets through.
std::optional<std::string> DeviceName(std::u16string_view name);

}  // namespace win32::common
