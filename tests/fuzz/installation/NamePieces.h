// Paths taken apart at "/" and compared as Windows compares the ASCII names the fuzzed cases use.
#pragma once

#include <cctype>
#include <sstream>
#include <string>
#include <vector>

namespace installation_fuzzing {

// `text` with its ASCII letters in upper case: the cases fold no other letter.
inline std::string Folded(std::string text)
{
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// The pieces of the "/"-separated `path`, empty ones included.
inline std::vector<std::string> Pieces(const std::string& path)
{
    std::vector<std::string> pieces;
    std::istringstream in(path);
    for (std::string piece; std::getline(in, piece, '/');) pieces.push_back(piece);
    if (!path.empty() && path.back() == '/') pieces.emplace_back();
    return pieces;
}

}  // namespace installation_fuzzing
