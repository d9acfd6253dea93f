// ProgramsHolding on Linux hosts: the other processes whose descriptors lead to the file, each named by its comm.
#include "win32/FileHolders.h"

#include "win32/DriveMapping.h"
#include "win32/LastError.h"
#include "win32/posix/DescriptorScan.h"
#include "win32/posix/HostErrors.h"
#include "win32/posix/UniqueFd.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace win32 {

namespace posix {
namespace {

// The name of the process `id` as the kernel keeps it (what the program set, else its file's name cut
// to 15 bytes); none once it has ended.
std::optional<std::string> ProcessName(pid_t id)
{
    const UniqueFd comm(::open(("/proc/" + std::to_string(id) + "/comm").c_str(), O_RDONLY | O_CLOEXEC));
    if (!comm.Valid()) return std::nullopt;
    char name[64];
    ssize_t length = -1;
    do {
        length = ::read(comm.Get(), name, sizeof name);
    } while (length < 0 && errno == EINTR);
    if (length <= 0) return std::nullopt;
    std::string text(name, static_cast<std::size_t>(length));
    if (text.back() == '\n') text.pop_back();
    if (text.empty()) return std::nullopt;
    return text;
}

}  // namespace
}  // namespace posix

using namespace posix;

std::vector<std::string> ProgramsHolding(const WideString& path)
{
    const auto host = WindowsPathToHost(path);
    if (!host) {
        FailForPath(path);
        return {};
    }
    struct stat file {};
    if (::stat(host->c_str(), &file) != 0) {
        FailWithErrno(*host);
        return {};
    }
    const pid_t self = ::getpid();
    std::set<std::string> names;
    const bool scanned = ForEachHolder(file.st_dev, file.st_ino, -1, [&](pid_t holder) {
        if (holder == self) return true;
        // A holder that ends meanwhile holds nothing any more, and goes unnamed.
        if (auto name = ProcessName(holder)) names.insert(std::move(*name));
        return true;
    });
    if (!scanned) {
        FailWithErrno();
        return {};
    }
    SetLastError(ErrorSuccess);
    return {names.begin(), names.end()};
}

}  // namespace win32
