// A program run as a process of its own, ended the hard way as a deployment tool's time-out, the Task Manager or kill
// ends it, and a watch on a process that is not ours.
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace testing_support {

// Started at once, with our environment and current folder; killed and waited for, if it still runs, when
// the object goes. Throws when the program cannot be started.
class ProgramProcess {
public:
    class Host;
    ProgramProcess(const std::filesystem::path& program, const std::vector<std::string>& arguments);
    ~ProgramProcess();
    ProgramProcess(const ProgramProcess&) = delete;
    ProgramProcess& operator=(const ProgramProcess&) = delete;

    // Ends the process where it stands (SIGKILL on Linux, TerminateProcess on Windows), as nothing of it
    // can stop, and returns once it has ended.
    void Kill();
    // Its exit code, once it has ended by itself; -1 when it does not end within `bound`.
    int Wait(std::chrono::milliseconds bound);

private:
    std::unique_ptr<Host> host_;
};

// The process with the id `id`, watched from now on: its id cannot name another process while the
// watch lives. Throws when no process has that id.
class ProcessWatch {
public:
    class Host;
    explicit ProcessWatch(unsigned long id);
    ~ProcessWatch();
    ProcessWatch(const ProcessWatch&) = delete;
    ProcessWatch& operator=(const ProcessWatch&) = delete;

    // Whether the process has ended (it runs no more, reaped or not) within `bound`.
    bool EndsWithin(std::chrono::milliseconds bound);
    // Ends it, for the clean-up of a test that found it running.
    void Kill();

private:
    std::unique_ptr<Host> host_;
};

}  // namespace testing_support
