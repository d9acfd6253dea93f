// The drives a fuzz target maps, the same whatever the machine sets: two nested roots and one
// with a trailing "/".
#pragma once

#include <cstdlib>
#include <string>

inline void SetFixedDrives()
{
    for (char letter = 'A'; letter <= 'Z'; ++letter) unsetenv((std::string("TAMBORELS_DRIVE_") + letter).c_str());
    setenv("TAMBORELS_DRIVE_D", "/srv/pack-drive", 1);
    setenv("TAMBORELS_DRIVE_E", "/srv/pack-drive/inner", 1);
    setenv("TAMBORELS_DRIVE_F", "/tmp/f-drive/", 1);
}
