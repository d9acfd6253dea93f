// FileHolder: another process that holds a file open for as long as the object lives.
#pragma once

#include <filesystem>

#include <sys/types.h>

namespace testing_support {

class FileHolder {
public:
    // Forks a child that opens `path` for reading and waits; returns once it holds the file.
    explicit FileHolder(const std::filesystem::path& path);
    ~FileHolder();
    FileHolder(const FileHolder&) = delete;
    FileHolder& operator=(const FileHolder&) = delete;

    // Ends the child and reaps it.
    void Release();

private:
    pid_t child_ = -1;
};

}  // namespace testing_support
