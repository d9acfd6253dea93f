// The seam that renumbers a file, on every host: found by its path, kept by the host's own numbers.
#include "win32/FaultSeam.h"

#include "win32/FileIdentity.h"
#include "win32/common/ReportedIdentity.h"

namespace win32 {

bool ReportFileIndex(const WideString& path, std::uint64_t index, const std::optional<FileId128>& id)
{
    const std::optional<FileIdentity> host = GetFileIdentityW(path);
    if (!host) return false;
    common::Renumber(*host, index, id);
    return true;
}

void ClearReportedFileIndexes() { common::ForgetRenumbered(); }

}  // namespace win32
