// TMask: masks read once into tokens, names matched character by character with star backtracking.
#include "vcl/Masks.h"

#include <cstdio>

namespace {

// Turns a wildcard mask into tokens once, in the constructor, and then tests names against those
// tokens, so a malformed mask raises at construction and not while matching. Mask and name are
// both cut by NextCharacter, which makes "?" and set members cover a whole UTF-8 sequence instead
// of one byte. Matches handles the star tokens itself and leaves each single-character test to
// Accepts.
constexpr int MaxStarRuns = 30;

// One character of 8-bit text: a UTF-8 sequence, or a single byte where none starts.
char32_t NextCharacter(std::string_view text, std::size_t& at)
{
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[at + k]); };
    const unsigned char lead = byte(0);
    // Stray continuation bytes (0x80 to 0xBF) and leads from 0xF8 up count as one byte, as do
    // sequences cut short or broken below.
    std::size_t length = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : lead < 0xF8 ? 4 : 1;
    if (at + length > text.size()) length = 1;
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(k) & 0xC0) != 0x80) length = 1;
    }
    if (length == 1) {
        ++at;
        return lead;
    }
    // Keeps the lead's payload bits: for C3 A9 the mask is 0x1F, giving 3, then (3 << 6) | 0x29 =
    // 0xE9, returned as 0x800000E9, while a lone byte E9 stays 0xE9.
    char32_t c = lead & (0xFF >> (length + 1));
    for (std::size_t k = 1; k < length; ++k) c = (c << 6) | (byte(k) & 0x3F);
    at += length;
    // Tagged, so that no multi-byte character equals a lone byte of the same value.
    return c | 0x80000000u;
}

char32_t AsciiUpper(char32_t c) { return c >= 'a' && c <= 'z' ? c - 32 : c; }
char32_t AsciiLower(char32_t c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; }

// GCC 12 warns of an overlapping copy inside the concatenation below once it has inlined
// std::string's operator+ (its bug 105329): each piece is a string of its own, nothing overlaps.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
#endif
[[noreturn]] void InvalidMask(std::string_view mask, std::size_t position)
{
    const std::string text = "'" + std::string(mask) + "' is an invalid mask at (" + std::to_string(position) + ")";
    throw EMaskException(text);
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

}  // namespace

TMask::TMask(std::string_view mask)
{
    int starRuns = 0;
    std::size_t at = 0;
    while (at < mask.size()) {
        const std::size_t start = at;
        const char32_t c = NextCharacter(mask, at);
        if (c == '*') {
            // Adjacent stars collapse, so "a**b" gives three tokens and counts one run towards the
            // limit.
            if (!tokens_.empty() && tokens_.back().kind == Token::Kind::AnyRun) continue;
            if (++starRuns > MaxStarRuns) InvalidMask(mask, start + 1);
            tokens_.push_back(Token(Token::Kind::AnyRun));
        } else if (c == '?') {
            tokens_.push_back(Token(Token::Kind::AnyOne));
        } else if (c == '[') {
            Token set(Token::Kind::Set);
            if (at < mask.size() && mask[at] == '!') {
                set.negated = true;
                ++at;
            }
            bool closed = false;
            while (at < mask.size()) {
                const std::size_t memberAt = at;
                const char32_t member = NextCharacter(mask, at);
                if (member == ']') {
                    // "[]" fails at position 2 and "[!]" at 3, since the "!" adds no range.
                    if (set.ranges.empty()) InvalidMask(mask, memberAt + 1);
                    closed = true;
                    break;
                }
                if (member == '-') {
                    if (set.ranges.empty()) InvalidMask(mask, memberAt + 1);
                    // A "-" just before "]" stands for itself.
                    if (at < mask.size() && mask[at] != ']') {
                        // Widens the one-character range just stored: in "[a-c]", {a, a} becomes
                        // {a, c}.
                        set.ranges.back().last = NextCharacter(mask, at);
                        continue;
                    }
                }
                set.ranges.push_back(Range{member, member});
            }
            // The position is one past the end: "ab[c" reports 5.
            if (!closed) InvalidMask(mask, mask.size() + 1);
            tokens_.push_back(std::move(set));
        } else {
            tokens_.push_back(Token(Token::Kind::Literal, c));
        }
    }
}

bool TMask::Accepts(const Token& token, char32_t c) const
{
    switch (token.kind) {
    case Token::Kind::Literal:
        return AsciiUpper(token.literal) == AsciiUpper(c);
    case Token::Kind::AnyOne:
        return true;
    case Token::Kind::AnyRun:
        return false;
    case Token::Kind::Set:
        for (const Range& range : token.ranges) {
            // Trying both cases lets "[a-z]" accept "Q" through "q"; in a negated set a hit in
            // either case rejects.
            for (const char32_t candidate : {c, AsciiUpper(c), AsciiLower(c)}) {
                if (candidate >= range.first && candidate <= range.last) return !token.negated;
            }
        }
        return token.negated;
    }
    return false;
}

bool TMask::Matches(std::string_view name) const
{
    std::vector<char32_t> characters;
    for (std::size_t at = 0; at < name.size();) characters.push_back(NextCharacter(name, at));

    // Greedy match with one backtrack point: the latest "*" seen.
    std::size_t t = 0;
    std::size_t n = 0;
    // An index equal to the token count means that no star has been seen yet.
    std::size_t starAt = tokens_.size();
    std::size_t resume = 0;
    while (n < characters.size()) {
        if (t < tokens_.size() && tokens_[t].kind == Token::Kind::AnyRun) {
            starAt = t++;
            resume = n;
        } else if (t < tokens_.size() && Accepts(tokens_[t], characters[n])) {
            ++t;
            ++n;
        } else if (starAt < tokens_.size()) {
            // Gives the latest star one more character and retries after it. With "*ab" on "aab",
            // the "b" fails at the second "a", so matching resumes there and succeeds. Earlier
            // stars need no retry, because the text between them was already placed as far left as
            // possible.
            t = starAt + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    while (t < tokens_.size() && tokens_[t].kind == Token::Kind::AnyRun) ++t;
    // Name used up: only trailing stars may remain, so an empty mask matches just the empty name.
    return t == tokens_.size();
}
