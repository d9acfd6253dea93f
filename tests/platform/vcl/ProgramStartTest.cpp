// SplitParameters: a Windows command line taken apart as ParamStr does, trailing backslashes included.
#include "vcl/ProgramStart.h"

#include <gtest/gtest.h>

namespace {

using Words = std::vector<std::string>;

// Splits each command line of a table and compares the words in order. Spaces and tabs part words
// only outside quotes, and quotes may open or close in the middle of a word. A backslash before a
// closing quote stays a backslash, an empty pair gives an empty word, and an unclosed quote runs
// to the end.
TEST(SplitParameters, PartsAtBlanksDropsQuotesAndKeepsBackslashes)
{
    const struct {
        const char* line;
        Words words;
    } cases[] = {
        {"", {}},
        {"  \t ", {}},
        {"setup.exe", {"setup.exe"}},
        {"\"C:\\Setup Files\\setup.exe\"  /VERYSILENT\t-log=C:\\l.txt ",
         {"C:\\Setup Files\\setup.exe", "/VERYSILENT", "-log=C:\\l.txt"}},
        {"setup.exe \"/DIR=D:\\My Designs\\\" \"/LOG=C:\\logs\\s.log\"",
         {"setup.exe", "/DIR=D:\\My Designs\\", "/LOG=C:\\logs\\s.log"}},
        {"setup.exe /DIR=\"D:\\My Designs\"\\Tamborels", {"setup.exe", "/DIR=D:\\My Designs\\Tamborels"}},
        {"setup.exe \"\" /SILENT", {"setup.exe", "", "/SILENT"}},
        {"setup.exe \"/DIR=D:\\open quote", {"setup.exe", "/DIR=D:\\open quote"}},
    };
    for (const auto& c : cases) EXPECT_EQ(vcl::SplitParameters(c.line), c.words) << c.line;
}

}  // namespace
