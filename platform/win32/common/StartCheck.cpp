// ProgramWouldStart on every host: the tests' seam, then the host's own look at the program.
#include "win32/Process.h"

#include "win32/LastError.h"
#include "win32/common/HostStartCheck.h"
#include "win32/common/PlantedFailures.h"

namespace win32 {

bool ProgramWouldStart(const std::string& commandLine, const std::string& currentDirectory)
{
    // A policy or a virus scanner refusing the start, as a test plants it.
    if (const DWORD planted = common::PlantedFailure(FileService::StartProgram); planted != ErrorSuccess) {
        SetLastError(planted);
        return false;
    }
    return host::ProgramWouldStartOnce(commandLine, currentDirectory);
}

}  // namespace win32
