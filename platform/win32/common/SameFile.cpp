// SameFile on every host: two identities are one entry only where the volume's numbers say so for sure.
#include "win32/SameFile.h"

#include <algorithm>

namespace win32 {

namespace {

bool Known(const FileIdentity& identity)
{
    if (identity.id) return std::any_of(identity.id->begin(), identity.id->end(), [](std::uint8_t byte) { return byte != 0; });
    return identity.index != 0;
}

}  // namespace

bool SameFile(const FileIdentity& one, const FileIdentity& other)
{
    if (!Known(one) || !Known(other) || one.volume != other.volume) return false;
    // One volume numbers all its files one way: an identity with a 128-bit id and one without come
    // from two volumes, or from a volume that failed to say, and neither proves one entry.
    if (one.id || other.id) return one.id && other.id && *one.id == *other.id;
    return one.index == other.index;
}

bool SameFile(const std::optional<FileIdentity>& one, const std::optional<FileIdentity>& other)
{
    return one && other && SameFile(*one, *other);
}

}  // namespace win32
