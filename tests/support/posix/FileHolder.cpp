// FileHolder on Linux hosts: a forked child opens the file, reports through a pipe, and sleeps until killed.
#include "FileHolder.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

namespace testing_support {

class FileHolder::Holder {
public:
    explicit Holder(const std::filesystem::path& path)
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

FileHolder::FileHolder(const std::filesystem::path& path) : holder_(std::make_unique<Holder>(path)) {}

FileHolder::~FileHolder() = default;

void FileHolder::Release() { holder_.reset(); }

}  // namespace testing_support
