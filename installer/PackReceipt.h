// The receipt: a small file in the target that names the pack installed there, for the detection rules of deployment tools.
#pragma once

#include "Sha256.h"
#include "TargetFolder.h"

#include <cstdint>
#include <string>
#include <vector>

// One archive of a pack as the receipt records it.
struct ArchiveFingerprint {
    std::string name;  // 8-bit, a bare name
    std::uint64_t bytes = 0;
    Sha256::Digest sha256{};
};

// The pack's identity: the SHA-256, in hexadecimal, of its archives' lines as the receipt writes
// them ("<sha256> <bytes> <name>"), in the order they install. The same archives under the same
// names are the same pack wherever they lie.
std::string PackIdentityOf(const std::vector<ArchiveFingerprint>& archives);

// The receipt's file name for the pack `identity`: "tamborels-pack-" and the identity's first 16
// digits, then ".receipt". A detection rule that asks whether this one file exists detects one pack.
std::string ReceiptNameOf(const std::string& identity);

// The receipt's text, UTF-8: what was installed, from which archives, in which layout, by which
// version of the setup, and when (`installedAt`, local time as "2026-12-18 09:30:00").
std::string ReceiptText(const std::vector<ArchiveFingerprint>& archives, bool libraryLayout,
                        const std::string& installedAt);

// Writes the receipt of the pack `archives`, installed in the layout `libraryLayout`, as the file
// `path` (wide), hidden as the system's files are, and flushed to the disk: the commit then renames
// it into the target. Empty when written, otherwise why not, with the last error set; nothing of a
// receipt that could not be written whole is left. Where the volume keeps no hidden bit, the receipt
// is written visible, and the install log says so.
std::string WriteReceipt(const WideString& path, const std::vector<ArchiveFingerprint>& archives, bool libraryLayout);
