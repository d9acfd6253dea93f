// Host names on Linux hosts: Latin-1's "é", a byte that does not decode as UTF-8; device names are plain names here.
#include "HostNames.h"

#include "TempDrive.h"

namespace testing_support {

std::filesystem::path NameOutsideTheCodePage() { return "caf\xE9.tar"; }

void WriteFileNamedAsADevice(const std::filesystem::path& folder, const std::string& name, const std::string& content)
{
    WriteFile(folder / name, content);
}

}  // namespace testing_support
