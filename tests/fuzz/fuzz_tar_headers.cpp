// Fuzz target for the tar headers' own reader, on arbitrary bytes: read whole or in pieces, a stream gives one reading.
#include "archive/TarHeaders.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

[[noreturn]] void Broken() { __builtin_trap(); }

struct Reading {
    std::vector<archives::Member> members;
    std::string problem;
};

Reading Read(const std::uint8_t* bytes, std::size_t size, std::size_t piece)
{
    archives::TarHeaders headers;
    Reading reading;
    const auto take = [&] {
        while (std::optional<archives::Member> member = headers.Next()) reading.members.push_back(std::move(*member));
    };
    for (std::size_t at = 0; at < size; at += piece) {
        headers.Add(bytes + at, std::min(piece, size - at));
        take();
    }
    headers.Finish();
    take();
    reading.problem = headers.Problem();
    return reading;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    // The first byte picks the size of the pieces; the rest is the stream.
    const std::size_t piece = 1 + std::size_t{data[0]} * 7;
    const Reading whole = Read(data + 1, size - 1, size);
    const Reading pieces = Read(data + 1, size - 1, piece);
    if (whole.members != pieces.members || whole.problem != pieces.problem) Broken();
    for (const archives::Member& member : whole.members) {
        // Every member has a name, and only a file has data.
        if (member.path.empty()) Broken();
        if (member.kind != archives::MemberKind::File && member.size != 0) Broken();
        if ((member.kind == archives::MemberKind::HardLink) == member.linkTarget.empty()) Broken();
    }
    return 0;
}
