// The target's files read and compared block by block, or whole where the pack's bytes are at hand.
#include "FileComparison.h"

#include "win32/CodePage.h"
#include "win32/ErrorText.h"
#include "win32/LastError.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::size_t BlockSize = 64 * 1024;

}  // namespace

bool ReadsAs(win32::FileContent& file, const std::uint8_t* bytes, std::size_t size, std::vector<std::uint8_t>& buffer)
{
    buffer.resize(std::max(buffer.size(), BlockSize));
    while (size > 0) {
        const std::ptrdiff_t read = file.Read(buffer.data(), std::min(size, buffer.size()));
        if (read <= 0 || std::memcmp(buffer.data(), bytes, static_cast<std::size_t>(read)) != 0) return false;
        bytes += read;
        size -= static_cast<std::size_t>(read);
    }
    return true;
}

bool AtEnd(win32::FileContent& file)
{
    std::uint8_t byte = 0;
    return file.Read(&byte, 1) == 0;
}

std::string ReadFailure(const std::string& shown)
{
    const win32::DWORD error = win32::GetLastError();
    if (error == win32::ErrorFileNotFound || error == win32::ErrorPathNotFound) return shown + " is missing";
    return shown + " cannot be read: " + win32::SystemErrorText(error);
}

std::string SizeDifference(const std::string& shown, std::uint64_t size, std::uint64_t packSize)
{
    return shown + " differs in size: " + std::to_string(size) + " bytes where the pack has " + std::to_string(packSize);
}

std::string ContentDifference(const WideString& path, const std::string& shown, const std::vector<std::uint8_t>& bytes)
{
    const auto file = win32::OpenFileContent(path);
    if (!file) return ReadFailure(shown);
    if (file->Size() != bytes.size()) return SizeDifference(shown, file->Size(), bytes.size());
    // One byte more than the pack has tells a file that grew since its size was read.
    std::vector<std::uint8_t> read(bytes.size() + 1);
    std::size_t filled = 0;
    for (std::ptrdiff_t got = 0; filled < read.size(); filled += static_cast<std::size_t>(got)) {
        got = file->Read(read.data() + filled, read.size() - filled);
        if (got < 0) return ReadFailure(shown);
        if (got == 0) break;
    }
    const bool same = filled == bytes.size() && std::memcmp(read.data(), bytes.data(), bytes.size()) == 0;
    return same ? "" : shown + " differs in content";
}

std::string LinkedContentDifference(const WideString& path, const std::string& shown, const WideString& original)
{
    const auto file = win32::OpenFileContent(path);
    if (!file) return ReadFailure(shown);
    const auto other = win32::OpenFileContent(original);
    if (!other) return ReadFailure(win32::WideToAnsi(original));
    if (file->Size() != other->Size()) return shown + " differs in size from the file it is linked to";
    std::vector<std::uint8_t> block(BlockSize);
    std::vector<std::uint8_t> buffer;
    for (;;) {
        const std::ptrdiff_t read = other->Read(block.data(), block.size());
        if (read < 0) return ReadFailure(win32::WideToAnsi(original));
        if (!ReadsAs(*file, block.data(), static_cast<std::size_t>(read), buffer)) break;
        if (read == 0) return AtEnd(*file) ? "" : shown + " differs in content";
    }
    return shown + " differs in content";
}

std::string DigestDifference(const WideString& path, const std::string& shown, const Sha256::Digest& expected)
{
    const auto file = win32::OpenFileContent(path);
    if (!file) return ReadFailure(shown);
    Sha256 hash;
    std::vector<std::uint8_t> block(BlockSize);
    for (std::ptrdiff_t read = 0; (read = file->Read(block.data(), block.size())) != 0;) {
        if (read < 0) return ReadFailure(shown);
        hash.Add(block.data(), static_cast<std::size_t>(read));
    }
    return hash.Finish() == expected ? "" : shown + " differs in content";
}
