// FileHolder on Linux hosts: a forked child opens the file, reports through a pipe, and sleeps until killed or for a while.
#include "FileHolder.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <stdexcept>

namespace testing_support {

class FileHolder::Holder {
public:
    Holder(const std::filesystem::path& path, const HoldOptions& options)
    {
        int ready[2];
        if (::pipe2(ready, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
        child_ = ::fork();
        if (child_ < 0) throw std::runtime_error("fork");
        if (child_ == 0) {
            const int fd = ::open(path.c_str(), O_RDONLY);
            const char status = fd >= 0 ? 'y' : 'n';
            (void)!::write(ready[1], &status, 1);
            // _exit, not exit: no handler of the test program may run in this child.
            if (options.letsGoAfter) {
                ::usleep(static_cast<useconds_t>(options.letsGoAfter->count() * 1000));
                ::_exit(0);
            }
            for (;;) ::pause();
        }
        ::close(ready[1]);
        char status = 'n';
        const bool told = ::read(ready[0], &status, 1) == 1;
        ::close(ready[0]);
        if (!told || status != 'y') {
            End();
            throw std::runtime_error("the child could not open " + path.string());
        }
    }
    ~Holder() { End(); }
    Holder(const Holder&) = delete;
    Holder& operator=(const Holder&) = delete;

private:
    void End()
    {
        if (child_ <= 0) return;
        ::kill(child_, SIGKILL);
        ::waitpid(child_, nullptr, 0);
        child_ = -1;
    }

    pid_t child_ = -1;
};

FileHolder::FileHolder(const std::filesystem::path& path, HoldOptions options)
    : holder_(std::make_unique<Holder>(path, options))
{
}

FileHolder::~FileHolder() = default;

void FileHolder::Release() { holder_.reset(); }

bool HoldersKeepFilesInPlace() { return false; }

std::string HolderProgramName()
{
    std::ifstream comm("/proc/self/comm");
    std::string name;
    std::getline(comm, name);
    return name;
}

}  // namespace testing_support
