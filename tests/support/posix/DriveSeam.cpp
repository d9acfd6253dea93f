// DriveSeam on Linux hosts: the drive's variable TAMBORELS_DRIVE_<letter>, set through the platform.
#include "DriveSeam.h"

#include "win32/CodePage.h"
#include "win32/Environment.h"

namespace testing_support {

namespace {

std::u16string VariableOf(char letter) { return win32::AnsiToWide(std::string("TAMBORELS_DRIVE_") + letter); }

}  // namespace

DriveSeam::DriveSeam(char letter, const std::optional<std::filesystem::path>& folder)
    : letter_(letter), undo_(win32::GetEnvironmentVariableW(VariableOf(letter)))
{
    std::optional<std::u16string> value;
    if (folder) value = win32::AnsiToWide(folder->string());
    win32::SetEnvironmentVariableW(VariableOf(letter_), value);
}

DriveSeam::~DriveSeam() { win32::SetEnvironmentVariableW(VariableOf(letter_), undo_); }

}  // namespace testing_support
