// What every run must leave behind, whatever it was: drive D: exactly as it was, or the pack installed, or (where a test expects it) a commit that stopped part-way with its journal kept.
#pragma once

#include "PrivateArea.h"
#include "SetupExitCode.h"

#include "win32/CodePage.h"
#include "win32/FileAttributes.h"
#include "win32/FileSearch.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <system_error>

namespace installer_testing {

// Each entry under a root by its "/"-separated relative path: its kind and permissions, then a
// file's bytes or a link's target.
using DriveState = std::map<std::string, std::string>;

namespace drive_state_detail {

inline void Walk(const std::filesystem::path& folder, const std::string& prefix, const std::set<std::string>& leftOut,
                 DriveState& state)
{
    namespace fs = std::filesystem;
    std::error_code error;
    fs::directory_iterator entries(folder, error);
    if (error) {
        state[prefix + "<listing>"] = "cannot be listed: " + error.message();
        return;
    }
    for (; entries != fs::directory_iterator(); entries.increment(error)) {
        const std::string path = prefix + entries->path().filename().string();
        if (leftOut.contains(path)) continue;
        const fs::file_status status = entries->symlink_status();
        std::string description = std::to_string(static_cast<int>(status.type())) + " " +
                                  std::to_string(static_cast<unsigned>(status.permissions())) + " ";
        if (fs::is_symlink(status)) {
            description += fs::read_symlink(entries->path(), error).string();
        } else if (fs::is_regular_file(status)) {
            // A file that another program holds open, sharing nothing, cannot be read while it holds it:
            // it reads the same way after the run while the holder stays.
            std::ifstream file(entries->path(), std::ios::binary);
            description += file ? std::string(std::istreambuf_iterator<char>(file), {}) : "<cannot be read now>";
        }
        state[path] = description;
        if (fs::is_directory(status)) Walk(entries->path(), path + "/", leftOut, state);
    }
    if (error) state[prefix + "<listing>"] = "cannot be listed whole: " + error.message();
}

}  // namespace drive_state_detail

// What lies under `root`, links not followed, the "/"-separated relative paths `leftOut` left out
// (a log that the run writes there).
inline DriveState StateOf(const std::filesystem::path& root, const std::set<std::string>& leftOut = {})
{
    DriveState state;
    if (std::filesystem::is_directory(std::filesystem::symlink_status(root))) {
        drive_state_detail::Walk(root, "", leftOut, state);
    }
    return state;
}

// The paths of `a` and `b` whose entries differ, or that only one of them has, for a message.
inline std::string DifferencesOf(const DriveState& a, const DriveState& b)
{
    std::string told;
    int shown = 0;
    for (const auto& [path, entry] : a) {
        const auto other = b.find(path);
        if (other == b.end()) {
            told += "\n  gone: " + path;
        } else if (other->second != entry) {
            told += "\n  changed: " + path;
        } else {
            continue;
        }
        if (++shown == 20) return told + "\n  ...";
    }
    for (const auto& [path, entry] : b) {
        if (a.contains(path)) continue;
        told += "\n  new: " + path;
        if (++shown == 20) return told + "\n  ...";
    }
    return told;
}

// How many receipts the folder `target` (a Windows path ending in "\") holds, looked for as the
// program looks.
inline int ReceiptCountIn(const WideString& target)
{
    int receipts = 0;
    win32::FindHandle search;
    win32::TSearchRec entry;
    for (bool found = win32::FindFirst(target + u"tamborels-pack-*.receipt", win32::faAnyFile, search, entry); found;
         found = win32::FindNext(search, entry)) {
        ++receipts;
    }
    return receipts;
}

inline bool Exists(const WideString& path) { return win32::GetFileAttributesW(path) != win32::InvalidFileAttributes; }

// The promise of every run: a run that ends with anything but 0 or 4 leaves the drive byte for
// byte as it was; one that ends with 0 and changed it installed the pack into `target` (its receipt
// in place, the setup's private folder gone); 4, only where the test expects it (`unfinishedExpected`),
// leaves the private folder with its journal for the next run. `ending` is the exit code as the
// program gives it (before the host cuts it to 8 bits).
inline void ExpectOldOrInstalled(int ending, bool unfinishedExpected, const DriveState& before, const DriveState& after,
                                 const std::optional<WideString>& target)
{
    const int unfinished = static_cast<int>(SetupExitCode::Unfinished);
    EXPECT_EQ(ending == unfinished, unfinishedExpected)
        << "the run ended with " << ending << (unfinishedExpected ? ", where the test expects 4 (unfinished)" : "");
    const WideString area = target ? *target + win32::AnsiToWide(PrivateArea::Name) : WideString();
    if (ending == unfinished) {
        if (target) {
            EXPECT_TRUE(Exists(area + u"\\journal")) << "an unfinished run keeps its journal for the next one";
        }
        return;
    }
    if (ending != static_cast<int>(SetupExitCode::Installed)) {
        EXPECT_TRUE(after == before) << "the run ended with " << ending << " and changed drive D:"
                                     << DifferencesOf(before, after);
        return;
    }
    if (after == before || !target) return;
    EXPECT_FALSE(Exists(area)) << "an installation leaves no private folder";
    EXPECT_EQ(ReceiptCountIn(*target), 1) << "an installation leaves its receipt in the target";
}

}  // namespace installer_testing
