// DriveExists on Windows hosts: what GetDriveTypeW says of the drive's root.
#include "win32/Drives.h"

#include <windows.h>

namespace win32 {

bool DriveExists(char letter)
{
    const wchar_t root[] = {static_cast<wchar_t>(letter), L':', L'\\', L'\0'};
    return ::GetDriveTypeW(root) != DRIVE_NO_ROOT_DIR;
}

}  // namespace win32
