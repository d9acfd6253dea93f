// The installation as it ran before the checks before anything is touched: PreflightPack, linked in
// its place in bench_install_unchecked, reads no archive and refuses nothing, so the bench shows what
// the checks cost a whole installation.
#include "PackPreflight.h"

#include "tnt/TntClasses.h"
#include "win32/CodePage.h"

PackPreflight PreflightPack(const TTntStringList& archives, const std::string&, const FolderPaths&, bool,
                           const std::optional<std::string>&)
{
    // Nothing read, so the receipt that the run leaves names each archive without its size or digest.
    PackPreflight unchecked;
    for (int i = 0; i < archives.Count(); ++i) unchecked.archives.push_back({win32::WideToAnsi(archives[i]), 0, {}});
    return unchecked;
}
