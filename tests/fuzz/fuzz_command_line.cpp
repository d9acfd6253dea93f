// Fuzz target for the command-line splitter: any line splits, and quoted words come back exactly.
#include "win32/CommandLine.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

[[noreturn]] void Broken() { __builtin_trap(); }

// "prog" and each word quoted, one blank between: what the tar call builds.
std::string QuotedLine(const std::vector<std::string>& words)
{
    std::string line = "prog";
    for (const std::string& word : words) line += " " + win32::QuoteArgument(word);
    return line;
}

void ExpectRoundTrip(const std::vector<std::string>& words)
{
    const std::vector<std::string> split = win32::SplitCommandLine(QuotedLine(words));
    if (split.size() != words.size() + 1 || split[0] != "prog") Broken();
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (split[i + 1] != words[i]) Broken();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);

    // The whole input as a command line: it splits, with a program word whenever it is not empty.
    const std::vector<std::string> words = win32::SplitCommandLine(input);
    if (input.empty() != words.empty()) Broken();
    for (const std::string& word : words) {
        if (word.size() > input.size()) Broken();
    }
    // The words it gave, quoted again, come back as they were.
    if (!words.empty()) ExpectRoundTrip(std::vector<std::string>(words.begin() + 1, words.end()));

    // Two arbitrary words: the first runs to the first NUL, the second is the rest.
    const std::size_t split = input.find('\0');
    const std::string first(input.substr(0, split));
    const std::string second(split == std::string_view::npos ? std::string_view() : input.substr(split + 1));
    ExpectRoundTrip({first, second});
    return 0;
}
