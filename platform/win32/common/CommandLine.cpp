// Windows command lines: splitting by the rules of CommandLineToArgvW, and quoting one word.
#include "win32/CommandLine.h"

#include <cstddef>

namespace win32 {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The program word: quotes only switch blanks between separating and plain, and a
// backslash is part of the path, as Windows reads "C:\Program Files\x.exe".
std::string ProgramWord(std::string_view line, std::size_t& at)
{
    std::string word;
    bool quoted = false;
    for (; at < line.size(); ++at) {
        const char c = line[at];
        if (c == '"') {
            quoted = !quoted;
        } else if (!quoted && IsBlank(c)) {
            break;
        } else {
            word += c;
        }
    }
    return word;
}

// One word after the program, `at` on its first character; leaves `at` just past it.
std::string ArgumentWord(std::string_view line, std::size_t& at)
{
    std::string word;
    bool quoted = false;
    while (at < line.size()) {
        const char c = line[at];
        if (!quoted && IsBlank(c)) break;
        if (c == '\\') {
            std::size_t backslashes = 0;
            while (at < line.size() && line[at] == '\\') {
                ++backslashes;
                ++at;
            }
            if (at < line.size() && line[at] == '"') {
                word.append(backslashes / 2, '\\');
                if (backslashes % 2 == 1) {
                    word += '"';
                    ++at;
                }
                // With an even count the quote is left for the next turn, where it opens or closes.
            } else {
                word.append(backslashes, '\\');
            }
            continue;
        }
        if (c == '"') {
            if (quoted && at + 1 < line.size() && line[at + 1] == '"') {
                word += '"';  // "" inside quotes: one quote, and the quoted run goes on
                at += 2;
            } else {
                quoted = !quoted;
                ++at;
            }
            continue;
        }
        word += c;
        ++at;
    }
    return word;
}

}  // namespace

std::vector<std::string> SplitCommandLine(std::string_view commandLine)
{
    std::vector<std::string> words;
    if (commandLine.empty()) return words;
    std::size_t at = 0;
    // Even a line that opens with a blank has a program word, an empty one, as on Windows.
    words.push_back(ProgramWord(commandLine, at));
    for (;;) {
        while (at < commandLine.size() && IsBlank(commandLine[at])) ++at;
        if (at == commandLine.size()) break;
        words.push_back(ArgumentWord(commandLine, at));
    }
    return words;
}

std::string QuoteArgument(std::string_view word)
{
    std::string quoted = "\"";
    std::size_t backslashes = 0;
    for (const char c : word) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        if (c == '"') {
            // Backslashes before a quote are read in pairs, and the quote itself needs one more.
            quoted.append(2 * backslashes + 1, '\\');
        } else {
            quoted.append(backslashes, '\\');
        }
        quoted += c;
        backslashes = 0;
    }
    // Trailing backslashes stand before the closing quote, so they are doubled too.
    quoted.append(2 * backslashes, '\\');
    quoted += '"';
    return quoted;
}

}  // namespace win32
