// Wide path pieces and existence tests; only "\" (and ":" for the drive) delimit.
#pragma once

#include "base/WideString.h"

// What follows the last "\" or ":" (the whole text when it holds neither).
WideString WideExtractFileName(const WideString& path);

// Everything up to and including the last "\" or ":" (empty when it holds neither).
WideString WideExtractFilePath(const WideString& path);

// From the last "." to the end, when that "." follows the last "\" and ":"; else empty.
WideString WideExtractFileExt(const WideString& path);

// The file name without its extension.
WideString WideExtractFileNameWithoutExt(const WideString& path);

// `path` ending in "\": one is appended unless it already ends so ("" gives "\").
WideString WideIncludeTrailingBackslash(const WideString& path);

// `path` with one final "\" dropped, if it has one.
WideString WideExcludeTrailingBackslash(const WideString& path);

// A file exists when a folder search for `path` finds an entry that is not a folder.
bool WideFileExists(const WideString& path);

// A folder exists when the attribute word of `path` can be read and has the folder bit.
bool WideDirectoryExists(const WideString& path);

// Whether two texts are equal without regard to case, as Windows compares names.
bool WideSameText(const WideString& a, const WideString& b);
