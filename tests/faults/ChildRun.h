// The installation run in a forked child of the test program: bounded in time, killed at a chosen file-system call, or under a file-size limit.
#pragma once

#include <sys/resource.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace faults {

// The file-system calls of the platform layer that change the disk, as the child counts them.
enum class Mutation { Any, Rename, Unlink, Remove, MakeFolder, Copy, Start, Create, Attributes };

// Where the child dies: at the `ordinal`-th call (from 1) of kind `kind`, before the call takes
// effect; a copy is cut after its first 4 KiB, as a kill in the middle of it would leave it.
struct KillPoint {
    Mutation kind = Mutation::Any;
    long ordinal = 1;
};

struct ChildRunOptions {
    std::string programFile;                        // the Windows path that Application.ExeName names
    std::optional<std::string> typedTarget;         // replaces the folder that FMain chooses
    std::optional<KillPoint> kill;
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
    std::string Describe() const;
};

// Runs FMain's show and "Next >>" in a forked child with every box answered OK. The drives'
// variables are inherited from the test program.
ChildRunOutcome RunInstallationInChild(const ChildRunOptions& options);

}  // namespace faults
