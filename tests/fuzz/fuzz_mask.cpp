// Fuzz target for TMask: any mask either reads or raises EMaskException, and simple masks match as a reference matcher does.
#include "vcl/Masks.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

[[noreturn]] void Broken() { __builtin_trap(); }

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

// A plain dynamic-programming matcher for masks of "*", "?" and literal ASCII: the
// textbook definition, with none of TMask's greedy backtracking to share its faults.
bool ReferenceMatches(std::string_view mask, std::string_view name)
{
    // can[j]: whether the mask read so far matches name[0..j).
    std::vector<char> can(name.size() + 1, 0);
    std::vector<char> next(name.size() + 1, 0);
    can[0] = 1;
    for (const char m : mask) {
        next[0] = 0;
        if (m == '*') {
            char any = 0;
            for (std::size_t j = 0; j <= name.size(); ++j) next[j] = any = static_cast<char>(any | can[j]);
        } else {
            for (std::size_t j = 1; j <= name.size(); ++j) {
                next[j] = static_cast<char>(can[j - 1] && (m == '?' || Upper(m) == Upper(name[j - 1])));
            }
        }
        can.swap(next);
    }
    return can[name.size()] != 0;
}

bool IsAscii(std::string_view text)
{
    for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    }
    return true;
}

std::size_t StarRuns(std::string_view mask)
{
    std::size_t runs = 0;
    for (std::size_t i = 0; i < mask.size(); ++i) {
        if (mask[i] == '*' && (i == 0 || mask[i - 1] != '*')) ++runs;
    }
    return runs;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The mask runs to the first NUL, the name is the rest (so names may hold NUL, masks not).
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t split = input.find('\0');
    const std::string_view mask = input.substr(0, split);
    const std::string_view name = split == std::string_view::npos ? input : input.substr(split + 1);

    try {
        const TMask matcher(mask);
        const bool matches = matcher.Matches(name);
        if (matcher.Matches(name) != matches) Broken();

        const bool simple = mask.find('[') == std::string_view::npos && IsAscii(mask) && IsAscii(name);
        if (simple && matches != ReferenceMatches(mask, name)) Broken();

        // A mask with no wildcard matches its own text, and that text in the other case.
        if (mask.find_first_of("*?[") == std::string_view::npos) {
            std::string swapped(mask);
            for (char& c : swapped) {
                if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
                else if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
            }
            if (!matcher.Matches(mask) || !matcher.Matches(swapped)) Broken();
        }
    } catch (const EMaskException& error) {
        // Only an unreadable mask may be refused, and the message names it.
        const std::string prefix = "'" + std::string(mask) + "' is an invalid mask at (";
        if (std::string_view(error.what()).substr(0, prefix.size()) != prefix) Broken();
        const bool mayFail = mask.find('[') != std::string_view::npos || StarRuns(mask) > 30;
        if (!mayFail) Broken();
    }

    // "*" takes every name; a mask that is the name with every character made "?" takes it too.
    if (!TMask("*").Matches(name)) Broken();
    if (IsAscii(name) && !TMask(std::string(name.size(), '?')).Matches(name)) Broken();
    return 0;
}
