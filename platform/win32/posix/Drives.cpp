// DriveExists on Linux hosts: whether the folder that stands for the drive is there.
#include "win32/Drives.h"

#include "win32/DriveMapping.h"

#include <sys/stat.h>

namespace win32 {

bool DriveExists(char letter)
{
    struct stat status {};
    return ::stat(DriveRoot(letter).c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

}  // namespace win32
