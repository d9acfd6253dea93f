// FileHolder: another process that holds a file open for as long as the object lives.
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace testing_support {

// How another process holds a file: sharing every access with others (as a reader that minds
// them does) or none (as a virus scanner or a thumbnail maker may), until it is ended or for a
// while only.
struct HoldOptions {
    bool sharesNothing = false;
    std::optional<std::chrono::milliseconds> letsGoAfter;
};

class FileHolder {
public:
    // Starts a process that opens `path` (a file or a folder) for reading and waits; returns once it holds it.
    explicit FileHolder(const std::filesystem::path& path, HoldOptions options = {});
    ~FileHolder();
    FileHolder(const FileHolder&) = delete;
    FileHolder& operator=(const FileHolder&) = delete;

    // Ends the process.
    void Release();

private:
    class Holder;
    std::unique_ptr<Holder> holder_;
};

// Whether a file that another process holds open, sharing nothing, cannot be moved or deleted
// meanwhile: on Windows; Linux lets it go.
bool HoldersKeepFilesInPlace();

// The name that the system gives the process of a FileHolder: hold_file.exe on Windows; on Linux the
// test program's own, as its forked child keeps it.
std::string HolderProgramName();

}  // namespace testing_support
