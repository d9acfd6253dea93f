// FileHolder: another process that holds a file open for as long as the object lives.
#pragma once

#include <filesystem>
#include <memory>

namespace testing_support {

class FileHolder {
public:
    // Starts a process that opens `path` for reading and waits; returns once it holds the file.
    explicit FileHolder(const std::filesystem::path& path);
    ~FileHolder();
    FileHolder(const FileHolder&) = delete;
    FileHolder& operator=(const FileHolder&) = delete;

    // Ends the process.
    void Release();

private:
    class Holder;
    std::unique_ptr<Holder> holder_;
};

}  // namespace testing_support
