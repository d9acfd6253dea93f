// TMask: the VCL wildcard matcher for 8-bit names, and EMaskException for a mask it cannot read.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

class EMaskException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// "*" matches any run of characters, "?" exactly one; "[...]" one character of a
// set, with "a-z" ranges and "!" first to negate; anything else itself. The 26
// ASCII letters compare without regard to case, every other character exactly;
// a multi-byte character of the code page is one character. A mask with an
// unclosed "[", an empty set, a "-" with nothing before it or more than 30 runs
// of "*" raises EMaskException("'<mask>' is an invalid mask at (<position>)"),
// the position counted in bytes from 1.
class TMask {
public:
    explicit TMask(std::string_view mask);

    bool Matches(std::string_view name) const;

private:
    struct Range {
        char32_t first, last;
    };
    struct Token {
        enum class Kind { Literal, AnyOne, AnyRun, Set };
        explicit Token(Kind k, char32_t c = 0) : kind(k), literal(c) {}
        Kind kind;
        char32_t literal;
        bool negated = false;
        std::vector<Range> ranges;
    };

    bool Accepts(const Token& token, char32_t c) const;

    std::vector<Token> tokens_;
};
