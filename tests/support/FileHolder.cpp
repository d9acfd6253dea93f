// FileHolder: a forked child opens the file, reports through a pipe, and sleeps until killed.
#include "FileHolder.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

namespace testing_support {

FileHolder::FileHolder(const std::filesystem::path& path)
{
    int ready[2];
    if (::pipe2(ready, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    child_ = ::fork();
    if (child_ < 0) throw std::runtime_error("fork");
    if (child_ == 0) {
        const int fd = ::open(path.c_str(), O_RDONLY);
        const char status = fd >= 0 ? 'y' : 'n';
        (void)!::write(ready[1], &status, 1);
        for (;;) ::pause();
    }
    ::close(ready[1]);
    char status = 'n';
    const bool told = ::read(ready[0], &status, 1) == 1;
    ::close(ready[0]);
    if (!told || status != 'y') {
        Release();
        throw std::runtime_error("the child could not open " + path.string());
    }
}

FileHolder::~FileHolder() { Release(); }

void FileHolder::Release()
{
    if (child_ <= 0) return;
    ::kill(child_, SIGKILL);
    ::waitpid(child_, nullptr, 0);
    child_ = -1;
}

}  // namespace testing_support
