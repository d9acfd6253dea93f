// DirectoryExists over the wide test: the 8-bit path is widened without loss.
#include "vcl/SysUtils.h"

#include "tnt/TntSysUtils.h"
#include "win32/CodePage.h"

bool DirectoryExists(const std::string& Directory) { return WideDirectoryExists(win32::AnsiToWide(Directory)); }
