// Whether a drive letter names a drive at all for the account that runs the program.
#pragma once

namespace win32 {

// False when drive `letter`: (A to Z, either case) is not there for this process: Windows knows no
// root for it (GetDriveTypeW's DRIVE_NO_ROOT_DIR), as a drive mapped in another logon session is
// not; on Linux, when the host folder that stands for the drive does not exist. True for a drive
// that is there, whatever its folders hold.
bool DriveExists(char letter);

}  // namespace win32
