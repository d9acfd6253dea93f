// The file a path really names: spelt as Windows normalises it, every link on the way followed.
#pragma once

#include "base/WideString.h"

#include <optional>

namespace win32 {

// `path` as GetFullPathNameW makes it: absolute, "." and ".." resolved in the text, the trailing
// dots and blanks of its last name dropped (Windows opens "cover.jpg. ." as "cover.jpg"). Empty,
// with the last error set, for a path that names nothing; on Linux also for a host path that lies in
// no drive's folder (ErrorBadPathname), which no Windows path names.
WideString GetFullPathNameW(const WideString& path);

// The entry that `path` leads to, spelt from the root: the path as GetFullPathNameW makes it,
// without a stream part ("cover.jpg::$DATA" and "cover.jpg:notes" are streams of cover.jpg), and
// every link on it followed, a link at its end that leads to no entry yet among them. The last
// name need not exist. None, with the last error set, when the path names nothing or its links
// go round in a circle, or lead where no Windows path names the entry (ErrorBadPathname: on
// Linux, a host folder outside every drive).
std::optional<WideString> FinalPathOf(const WideString& path);

}  // namespace win32
