// The install log that /LOG asks for: plain UTF-8 lines stamped with the local time, written as they come.
#pragma once

#include "win32/OutputFile.h"

#include <functional>
#include <memory>
#include <string>

class InstallLog {
public:
    // Creates `file` (8-bit, a Windows path or one of the host), emptying an older log of
    // that name. Null when it cannot, with what went wrong and what to do in `problem`.
    static std::unique_ptr<InstallLog> Create(const std::string& file, std::string& problem);

    // Creates a new log in `folder` (8-bit, ending in "\") under the first name that no entry
    // there has: FolderLogName(1), FolderLogName(2), ... A name that any entry holds, a link that
    // leads nowhere included, is taken, and nothing is written through it; an earlier log is never
    // replaced. `problemOf` judges the free name before the file is made: a problem it finds
    // ends the search with nothing made. Null when it cannot, with what went wrong and what to do
    // in `problem`.
    static std::unique_ptr<InstallLog> CreateInFolder(const std::string& folder,
                                                      const std::function<std::string(const std::string&)>& problemOf,
                                                      std::string& problem);
    // The name of the `number`th log of today in a folder: "Tamborels V2 Setup Log 2026-12-17 #001.txt".
    static std::string FolderLogName(int number);

    InstallLog(std::string name, std::unique_ptr<win32::OutputFile> file) : name_(std::move(name)), file_(std::move(file))
    {
    }

    // The file as /LOG named it.
    const std::string& Name() const { return name_; }

    // Writes `text` (8-bit) as one line, or as one line for each of its lines, each after the
    // local time. A line is in the file when this returns, so a run that is killed leaves
    // every line before. A write that fails is not retried: the installation matters more
    // than its log, and the exit code still tells how it ended.
    void Write(const std::string& text);

private:
    std::string name_;
    std::unique_ptr<win32::OutputFile> file_;
};
