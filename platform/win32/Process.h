// Starting a program from a command line, waiting for it with a time-out, and closing its handles.
#pragma once

#include "win32/Win32Types.h"

#include <memory>
#include <string>

namespace win32 {

inline constexpr DWORD STARTF_USESHOWWINDOW = 0x1;
inline constexpr unsigned short SW_HIDE = 0;
inline constexpr DWORD CREATE_NEW_CONSOLE = 0x10;
inline constexpr DWORD NORMAL_PRIORITY_CLASS = 0x20;

inline constexpr DWORD WAIT_OBJECT_0 = 0;
inline constexpr DWORD WAIT_TIMEOUT = 0x102;
inline constexpr DWORD WAIT_FAILED = 0xFFFFFFFF;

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
// arguments (in them, the stand-in of a character that no Windows name can hold
// becomes that character again, as the host spells the name), in the folder `currentDirectory` (a Windows path). The child gets
// no console of ours: its standard input, output and error are the null device,
// it runs in a session of its own and inherits no other descriptor. With
// STARTF_USESHOWWINDOW and SW_HIDE its window would stay hidden; here it has
// none. False at once, with nothing to wait for, when the program or the folder
// does not exist or the program cannot be run.
bool CreateProcessA(const std::string& commandLine, DWORD creationFlags, const std::string& currentDirectory,
                    const STARTUPINFOA& startupInfo, PROCESS_INFORMATION& processInformation);

// Sleeps until the process behind `handle` has ended (WAIT_OBJECT_0) or
// `milliseconds` have passed (WAIT_TIMEOUT); WAIT_FAILED for a closed handle.
// Returns within moments of the process's end; an ended child is reaped, so
// none is left behind as a zombie.
DWORD WaitForSingleObject(const Handle& handle, DWORD milliseconds);

// The exit code of the process behind `handle` (its process or its thread handle),
// StillActive while it runs. A child that a signal ended gives 128 + the signal's
// number; one whose end could not be read gives 0xFFFFFFFF. False for a closed handle.
bool GetExitCodeProcess(const Handle& handle, DWORD& exitCode);

// Closes the handle; the process itself runs on. False for a closed handle.
bool CloseHandle(Handle& handle);

}  // namespace win32
