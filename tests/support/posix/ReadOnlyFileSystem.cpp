// File systems of a test's own on Linux hosts: a forked child mounts one in a mount namespace of its own.
#include "ReadOnlyFileSystem.h"
#include "posix/OwnFileSystem.h"

#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace testing_support {

namespace {

// Writes all of `text`; the child has nothing to do about a failure but end.
void WriteAll(int fd, const std::string& text)
{
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        written += static_cast<std::size_t>(n);
    }
}

std::string ReadAll(int fd)
{
    std::string text;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return text;
        text.append(buffer, static_cast<std::size_t>(n));
    }
}

// In the child: the mount is made private first, so that nothing of it reaches the test's own
// namespace, whatever the host's mounts propagate.
bool MountOwn(const std::filesystem::path& folder, const char* type, unsigned long flags, const char* options)
{
    return ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
           ::mount("tamborels-test", folder.c_str(), type, flags, options) == 0;
}

}  // namespace

std::optional<std::string> InOwnFileSystem(const std::filesystem::path& folder, const char* type, unsigned long flags,
                                           const char* options, const std::function<std::string()>& run)
{
    int channel[2];
    if (::pipe(channel) != 0) return std::nullopt;
    const pid_t child = ::fork();
    if (child == 0) {
        // The test program runs no other thread, so the child may run the test's code; _exit, not exit:
        // the test framework's handlers belong to the parent.
        ::close(channel[0]);
        WriteAll(channel[1], MountOwn(folder, type, flags, options) ? "y" + run() : std::string("n"));
        ::_exit(0);
    }
    ::close(channel[1]);
    const std::string told = child > 0 ? ReadAll(channel[0]) : std::string();
    ::close(channel[0]);
    if (child > 0) {
        while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    if (told.empty() || told.front() != 'y') return std::nullopt;
    return told.substr(1);
}

std::optional<std::string> InReadOnlyFileSystem(const std::filesystem::path& folder,
                                                const std::function<std::string()>& run)
{
    return InOwnFileSystem(folder, "tmpfs", MS_RDONLY, "size=64k", run);
}

}  // namespace testing_support
