// TemporaryFolderSeam: the host's variable set through the platform's environment, and put back.
#include "TemporaryFolderSeam.h"

#include "win32/Environment.h"

namespace testing_support {

TemporaryFolderSeam::TemporaryFolderSeam(const std::filesystem::path& folder)
    : previous_(win32::GetEnvironmentVariableW(TemporaryFolderVariable()))
{
    win32::SetEnvironmentVariableW(TemporaryFolderVariable(), folder.u16string());
}

TemporaryFolderSeam::~TemporaryFolderSeam() { win32::SetEnvironmentVariableW(TemporaryFolderVariable(), previous_); }

}  // namespace testing_support
