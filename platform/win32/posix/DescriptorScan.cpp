// The scan of /proc/*/fd on Linux hosts: the processes whose descriptors lead to one file.
#include "win32/posix/DescriptorScan.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <string_view>

namespace win32::posix {

namespace {

using FolderStream = std::unique_ptr<DIR, int (*)(DIR*)>;

FolderStream OpenFolder(const std::string& path) { return FolderStream(::opendir(path.c_str()), &::closedir); }

bool IsNumber(std::string_view text)
{
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

}  // namespace

bool ForEachHolder(dev_t device, ino_t inode, int ownFd, const std::function<bool(pid_t)>& holds)
{
    const FolderStream processes = OpenFolder("/proc");
    if (!processes) return false;
    const std::string self = std::to_string(::getpid());
    const std::string own = std::to_string(ownFd);
    while (const dirent* process = ::readdir(processes.get())) {
        if (!IsNumber(process->d_name)) continue;
        const FolderStream descriptors = OpenFolder(std::string("/proc/") + process->d_name + "/fd");
        if (!descriptors) continue;
        const bool ours = self == process->d_name;
        while (const dirent* descriptor = ::readdir(descriptors.get())) {
            if (!IsNumber(descriptor->d_name) || (ours && own == descriptor->d_name)) continue;
            struct stat status {};
            if (::fstatat(::dirfd(descriptors.get()), descriptor->d_name, &status, 0) != 0) continue;
            if (status.st_dev == device && status.st_ino == inode && !holds(std::stoi(process->d_name))) return true;
        }
    }
    return true;
}

bool IsOpenElsewhere(dev_t device, ino_t inode, int ownFd)
{
    bool open = false;
    const bool scanned = ForEachHolder(device, inode, ownFd, [&](pid_t) {
        open = true;
        return false;
    });
    return open || !scanned;
}

}  // namespace win32::posix
