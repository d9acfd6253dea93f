// SHA-256 (FIPS 180-4) of a stream of bytes: what the receipt records of each archive.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

class Sha256 {
public:
    using Digest = std::array<std::uint8_t, 32>;

    Sha256();

    // Adds the next `size` bytes of the stream.
    void Add(const void* bytes, std::size_t size);

    // The digest of every byte added. The hash is spent: add nothing after.
    Digest Finish();

private:
    void Compress(const std::uint8_t* block);

    std::array<std::uint32_t, 8> state_;
    std::array<std::uint8_t, 64> block_{};
    std::size_t blockUsed_ = 0;
    std::uint64_t length_ = 0;
};

// The digest in lower-case hexadecimal, as sha256sum and Get-FileHash print it (the latter in
// capitals; both compare without regard to case).
std::string HexOf(const Sha256::Digest& digest);
