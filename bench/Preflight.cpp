// bench_preflight: the checks made before anything is touched, alone, over the archives of a setup folder.
#include "PackPreflight.h"
#include "TargetFolder.h"

#include "tnt/TntClasses.h"
#include "vcl/drivers/headless/HeadlessDriver.h"
#include "win32/CodePage.h"

#include <cstdio>
#include <cstring>
#include <string>

// bench_preflight <setup folder> <target> <library|services> <archive>...: Windows paths ending in "\";
// ends with 0 when the pack would install, 1 when it is refused (the reason on standard error).
int main(int argc, char** argv)
{
    if (argc < 5) {
        std::fprintf(stderr, "usage: bench_preflight <setup folder> <target> <library|services> <archive>...\n");
        return 2;
    }
    // The windows are served while the archives are read: an application must be there.
    vcl::headless::Session session;
    TTntStringList archives;
    for (int i = 4; i < argc; ++i) archives.Add(win32::AnsiToWide(argv[i]));
    const PackPreflight preflight =
        PreflightPack(archives, argv[1], BothForms(argv[2]), std::strcmp(argv[3], "library") == 0, std::nullopt);
    if (preflight.refusal) std::fprintf(stderr, "%s\n", preflight.refusal->message.c_str());
    return preflight.refusal ? 1 : 0;
}
