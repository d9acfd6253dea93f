// Starting a program from its arguments or a command line, waiting for it with a time-out, and closing its handles.
#pragma once

#include "win32/Win32Types.h"

#include <memory>
#include <string>
#include <vector>

namespace win32 {

// The Win32 constants under names of our own: <windows.h> defines theirs as macros.
inline constexpr DWORD StartfUseShowWindow = 0x1;
inline constexpr unsigned short SwHide = 0;
inline constexpr DWORD CreateNewConsole = 0x10;
inline constexpr DWORD NormalPriorityClass = 0x20;

inline constexpr DWORD WaitObject0 = 0;
inline constexpr DWORD WaitTimeout = 0x102;
inline constexpr DWORD WaitFailed = 0xFFFFFFFF;
// What Win32 calls INFINITE: a wait without a time-out.
inline constexpr DWORD WaitInfinite = 0xFFFFFFFF;

// The exit code of a process that has not ended yet.
inline constexpr DWORD StillActive = 259;

struct STARTUPINFOA {
    DWORD cb = sizeof(STARTUPINFOA);
    DWORD dwFlags = 0;
    unsigned short wShowWindow = 0;
};

// One kernel object that can be waited for. Closed by CloseHandle or, at the
// latest, when the Handle is destroyed.
class Handle {
public:
    class Object;
    Handle();
    explicit Handle(std::unique_ptr<Object> object);
    Handle(Handle&&) noexcept;
    Handle& operator=(Handle&&) noexcept;
    ~Handle();
    bool Valid() const { return object_ != nullptr; }

private:
    friend DWORD WaitForSingleObject(const Handle&, DWORD);
    friend bool GetExitCodeProcess(const Handle&, DWORD&);
    friend bool TerminateProcess(const Handle&, DWORD);
    friend bool CloseHandle(Handle&);
    std::unique_ptr<Object> object_;
};

struct PROCESS_INFORMATION {
    Handle hProcess;
    Handle hThread;
    DWORD dwProcessId = 0;
    DWORD dwThreadId = 0;
};

// Starts the program that the first word of `commandLine` names (a Windows path,
// split by the rules of CommandLineToArgvW) with the other words as its
// arguments, in the folder `currentDirectory` (a Windows path). The child gets
// no console of ours and inherits none of our handles; with StartfUseShowWindow
// and SwHide its window stays hidden. False at once, with nothing to wait for and
// the last error set, when the program or the folder does not exist or the
// program cannot be run.
// The child never outlives us: when this process ends, however it ends (killed
// too), the child is ended with it. Until the child ends it holds every folder
// lock that we held as it started (see FolderLock.h), so that no other owner
// gets into a folder while a child of ours may still write in it. On Linux the
// child is tied to the thread that starts it: start programs on a thread that
// lasts as long as the process, as the program's main thread does. On Windows a
// program that already runs in a job that lets no job be nested (Windows 7) runs
// without that tie, and then ends when it has done its work or its job ends; it
// still holds our locks.
bool CreateProcessA(const std::string& commandLine, DWORD creationFlags, const std::string& currentDirectory,
                    const STARTUPINFOA& startupInfo, PROCESS_INFORMATION& processInformation);

// A variable (8-bit name and value) that one started program finds in its environment, beside
// those it inherits from us; it replaces an inherited one of the same name.
struct EnvironmentVariable {
    std::string name;
    std::string value;
};

// What CreateProcessA does, for the program `program` (a Windows path) with `arguments` (8-bit), each
// of which the program reads as one argument, whatever characters it holds, and with `environment`
// added to the variables it inherits; this process's own environment stays as it is. Only Windows
// makes a command line of them, quoted for CommandLineToArgvW's rules.
bool CreateProcessWithArguments(const std::string& program, const std::vector<std::string>& arguments,
                                const std::vector<EnvironmentVariable>& environment, DWORD creationFlags,
                                const std::string& currentDirectory, const STARTUPINFOA& startupInfo,
                                PROCESS_INFORMATION& processInformation);

// Whether the host would start the program of `commandLine` (as CreateProcessA reads it) in the
// folder `currentDirectory`, proven without letting any of the program run. False, with the last
// error set as a start would set it, when it would not: the program or the folder is missing, the
// program is no program (ErrorBadExeFormat), a policy blocks it (ErrorAccessDisabledByPolicy,
// ErrorSystemIntegrityPolicyViolation), a virus scanner holds it (ErrorVirusInfected), it may not
// be run (ErrorAccessDenied).
// On Windows the program is created suspended and ended before its first instruction, so that the
// system's own checks decide. On Linux nothing is started: the program (links followed) must be a
// regular file that this user may run, on a volume that lets programs run, and be an ELF program
// of this machine's kind or a script whose "#!" line names such a program. Neither host can prove
// what only the run itself meets: a library the program loads missing, its own checks.
bool ProgramWouldStart(const std::string& commandLine, const std::string& currentDirectory);

// Sleeps until the process behind `handle` has ended (WaitObject0) or
// `milliseconds` have passed (WaitTimeout); WaitFailed for a closed handle.
// Returns within moments of the process's end; an ended child is reaped, so
// none is left behind as a zombie.
DWORD WaitForSingleObject(const Handle& handle, DWORD milliseconds);

// The exit code of the process behind `handle` (its process or its thread handle),
// StillActive while it runs. A child that a signal ended gives 128 + the signal's
// number; one whose end could not be read gives 0xFFFFFFFF. False for a closed handle.
bool GetExitCodeProcess(const Handle& handle, DWORD& exitCode);

// Ends the process behind `handle` (its process handle) where it stands, as nothing of it can stop,
// and gives it `exitCode`. It may take moments to be gone: wait for it before touching what it
// wrote. False, with the last error set, for a closed handle, a thread handle, and a process that
// has ended already (ErrorAccessDenied), whose own exit code stays.
bool TerminateProcess(const Handle& handle, DWORD exitCode);

// Closes the handle; the process itself runs on. False for a closed handle.
bool CloseHandle(Handle& handle);

}  // namespace win32
