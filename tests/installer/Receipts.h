// The receipts that installations leave in their targets, told apart from the rest of a drive and checked against the archives.
#pragma once

#include "Packs.h"
#include "Sha256.h"

#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

namespace installer_testing {

using DriveFiles = std::map<std::string, std::string>;

// Whether the "/"-separated path names a receipt: "tamborels-pack-", 16 hexadecimal digits, ".receipt".
inline bool IsReceipt(const std::string& path)
{
    static const std::regex name("(.*/)?tamborels-pack-[0-9a-f]{16}\\.receipt");
    return std::regex_match(path, name);
}

// The files of a drive apart from the receipts, which tests of what a run placed leave aside.
inline DriveFiles WithoutReceipts(DriveFiles files)
{
    std::erase_if(files, [](const auto& file) { return IsReceipt(file.first); });
    return files;
}

// What an installation placed under `root`, file by file: its files apart from the receipts.
inline DriveFiles PlacedContents(const std::filesystem::path& root) { return WithoutReceipts(fixtures::Contents(root)); }

// The receipts among a drive's files.
inline DriveFiles ReceiptsOf(const DriveFiles& files)
{
    DriveFiles receipts;
    for (const auto& [path, text] : files) {
        if (IsReceipt(path)) receipts[path] = text;
    }
    return receipts;
}

// The start of the receipt's line of an archive whose file holds `bytes`: its SHA-256 and its size.
// (Its name follows in the Windows spelling, which on Linux hosts stands in for some characters.)
inline std::string ArchiveLineStart(const std::string& bytes)
{
    Sha256 hash;
    hash.Add(bytes.data(), bytes.size());
    return "archive: " + HexOf(hash.Finish()) + " " + std::to_string(bytes.size()) + " ";
}

}  // namespace installer_testing
