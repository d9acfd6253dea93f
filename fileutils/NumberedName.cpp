// NumberedFileName: a file name with a counter before its extension.
#include "NumberedName.h"

#include "tnt/TntSysUtils.h"
#include "win32/CodePage.h"

#include <cstdio>

WideString NumberedFileName(const WideString& FileName, long Counter)
{
    char number[24];
    std::snprintf(number, sizeof number, "_%.3ld", Counter);
    return WideIncludeTrailingBackslash(WideExtractFilePath(FileName)) + WideExtractFileNameWithoutExt(FileName) +
           win32::AnsiToWide(number) + WideExtractFileExt(FileName);
}
