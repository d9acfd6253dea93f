// Where each host's file identities pass the tests' seam, which may renumber a file (FaultSeam.h).
#pragma once

#include "win32/SameFile.h"

#include <cstdint>
#include <optional>

namespace win32::common {

// `host`, the identity the host gives a file, as the seam reports it.
FileIdentity AsReported(const FileIdentity& host);

// From now on the file whose identity the host gives as `host` reads with `index` and `id`.
void Renumber(const FileIdentity& host, std::uint64_t index, const std::optional<FileId128>& id);
// Every file reads with the host's own numbers again.
void ForgetRenumbered();

}  // namespace win32::common
