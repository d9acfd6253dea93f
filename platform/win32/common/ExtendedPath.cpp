// ExtendedLengthForm and its inverse on every host: drive paths and shares, each with its own prefix.
#include "win32/ExtendedPath.h"

namespace win32 {

namespace {

constexpr char16_t Prefix[] = u"\\\\?\\";
constexpr char16_t SharePrefix[] = u"\\\\?\\UNC\\";

}  // namespace

WideString ExtendedLengthForm(const WideString& full)
{
    if (full.starts_with(Prefix)) return full;
    // A share's two leading separators are part of its name; the long form names the share after "UNC\".
    if (full.starts_with(u"\\\\")) return SharePrefix + full.substr(2);
    return Prefix + full;
}

WideString WithoutExtendedLengthPrefix(const WideString& path)
{
    if (path.starts_with(SharePrefix)) return u"\\\\" + path.substr(WideString(SharePrefix).size());
    if (path.starts_with(Prefix)) return path.substr(WideString(Prefix).size());
    return path;
}

}  // namespace win32
