// Windows command lines: splitting them into words and quoting one word.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace win32 {

// The words of a command line by the rules of CommandLineToArgvW: the first word
// (the program) ends at the first blank or tab outside double quotes, which are
// dropped, and its backslashes are plain characters; in the other words, 2n
// backslashes before a quote give n backslashes and the quote opens or closes a
// quoted run, 2n+1 give n backslashes and a literal quote, and backslashes before
// anything else stand as they are.
std::vector<std::string> SplitCommandLine(std::string_view commandLine);

// `word` in double quotes, escaped so that SplitCommandLine gives it back as one
// word after the first, whatever characters it holds.
std::string QuoteArgument(std::string_view word);

}  // namespace win32
