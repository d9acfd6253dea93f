// The installation run in a forked child of the test program: bounded in time, killed or failed at a chosen file-system call, or under a file-size limit.
#pragma once

#include <sys/resource.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace faults {

// The file-system calls of the platform layer that change the disk, as the child counts them.
enum class Mutation { Any, Rename, Unlink, Remove, MakeFolder, Copy, Start, Create, Attributes, Write };

// The `ordinal`-th call (from 1) of kind `kind`.
struct CallPoint {
    Mutation kind = Mutation::Any;
    long ordinal = 1;
};

// One disk-changing call as the child made it: its kind and the host paths it names (`to` for a
// rename or a link), a descriptor's as /proc tells it.
struct MutationCall {
    Mutation kind = Mutation::Any;
    std::string path, to;
};

struct ChildRunOptions {
    std::string programFile;                        // the Windows path that Application.ExeName names
    std::optional<std::string> typedTarget;         // replaces the folder that FMain chooses
    // The child dies at this call, before it takes effect; a copy is cut after its first 4 KiB and a
    // write into a file after half its bytes, as a kill in the middle of either would leave them.
    std::optional<CallPoint> kill;
    // These calls fail with EIO (a start with EAGAIN) and change nothing, as a disk that gives way
    // for a moment: the calls after each go through, and are counted as every other is.
    std::vector<CallPoint> fail;
    bool traceCalls = false;                        // each call the child makes is told back
    std::optional<rlim_t> fileSizeLimit;            // RLIMIT_FSIZE of the child, SIGXFSZ ignored
    std::chrono::seconds deadline{120};
};

struct ChildRunOutcome {
    bool finished = false;       // the run returned and the child exited normally
    bool killedAtPoint = false;  // the child died by SIGKILL at its kill point
    bool timedOut = false;       // the deadline passed and the child was killed
    int signal = 0;              // the signal that ended the child, if one did
    std::vector<std::string> boxes;  // the texts of the boxes shown, in order
    std::string error;               // an exception that escaped the run, by its message
    long mutations = 0;              // the disk-changing calls the child made, when it finished
    std::vector<MutationCall> calls;  // each of them in order, with ChildRunOptions::traceCalls
    std::string Describe() const;
};

// Runs FMain's show and "Next >>" in a forked child with every box answered OK. The drives'
// variables are inherited from the test program.
ChildRunOutcome RunInstallationInChild(const ChildRunOptions& options);

}  // namespace faults
