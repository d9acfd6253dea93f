// SHA-256 against the digests FIPS 180-4's examples give, whatever the pieces its input comes in, on one thread or two.
#include "Sha256.h"
#include "ThreadedSha256.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

template <typename Hash>
std::string DigestOf(const std::string& message, std::size_t piece)
{
    Hash hash;
    for (std::size_t at = 0; at < message.size(); at += piece) hash.Add(message.data() + at, std::min(piece, message.size() - at));
    return HexOf(hash.Finish());
}

struct Example {
    const char* name;
    std::string message;
    const char* digest;
};

const std::vector<Example>& Examples()
{
    static const std::vector<Example> examples{
        {"empty", "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"two blocks", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {"a million a", std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    return examples;
}

TEST(Sha256, GivesTheStandardsDigestsInPiecesOfAnySize)
{
    // A piece of one byte, pieces that straddle the 64-byte blocks, and the whole at once.
    const std::vector<std::size_t> pieces{1, 63, 64, 65, 1000, 1u << 30};
    for (const Example& c : Examples()) {
        for (const std::size_t piece : pieces) {
            SCOPED_TRACE(std::string(c.name) + " in pieces of " + std::to_string(piece));
            EXPECT_EQ(DigestOf<Sha256>(c.message, piece), c.digest);
        }
    }
}

// The hashing thread takes the pieces in their order, however many wait for it.
TEST(ThreadedSha256, GivesTheStandardsDigestsInPiecesOfAnySize)
{
    const std::vector<std::size_t> pieces{7, 64, 65, 1000, 1u << 30};
    for (const Example& c : Examples()) {
        for (const std::size_t piece : pieces) {
            SCOPED_TRACE(std::string(c.name) + " in pieces of " + std::to_string(piece));
            EXPECT_EQ(DigestOf<ThreadedSha256>(c.message, piece), c.digest);
        }
    }
}

}  // namespace
