// Windows command lines: the splitting rules of CommandLineToArgvW, and quoting that survives them.
#include "win32/CommandLine.h"
#include "ParamLabel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using testing_support::PrintTo;

using win32::QuoteArgument;
using win32::SplitCommandLine;
using Words = std::vector<std::string>;

// A raw command line and the words it must split into. The first word is the program, which
// follows simpler quoting rules than the arguments after it.
struct SplitCase {
    const char* label;
    std::string line;
    Words words;
};

class CommandLineSplit : public testing::TestWithParam<SplitCase> {};

TEST_P(CommandLineSplit, GivesTheWords) { EXPECT_EQ(SplitCommandLine(GetParam().line), GetParam().words); }

// In the program word a backslash is plain and a quote only opens or closes a run. In arguments,
// backslashes count only before a quote: 2n of them give n and leave the quote active, 2n+1 give n
// and a literal quote. Thus three backslashes and a quote give one backslash and a quote. Inside a
// run, a doubled quote gives one quote and the run stays open; outside, it is an empty run. A
// leading blank ends the program word at once, so the program is empty.
INSTANTIATE_TEST_SUITE_P(
    CommandLineRules, CommandLineSplit,
    testing::Values(
        SplitCase{"emptyLine", "", {}},
        SplitCase{"programOnly", "tar.exe", {"tar.exe"}},
        SplitCase{"blanksAndTabsSeparate", "p  a\tb \t c", {"p", "a", "b", "c"}},
        SplitCase{"trailingBlanksGiveNoWord", "p a \t ", {"p", "a"}},
        SplitCase{"leadingBlankGivesAnEmptyProgram", " p a", {"", "p", "a"}},
        SplitCase{"blanksOnly", "  ", {""}},
        SplitCase{"quotedProgramWithBlanks",
                  "\"C:\\Program Files\\tar.exe\" -x",
                  {"C:\\Program Files\\tar.exe", "-x"}},
        SplitCase{"programBackslashBeforeQuoteIsPlain", "\"C:\\dir\\\" a", {"C:\\dir\\", "a"}},
        SplitCase{"programQuotesMidWord", "C:\\a\"b c\"d e", {"C:\\ab cd", "e"}},
        SplitCase{"programDoubleBackslashesKept", "\\\\x\\\\y z", {"\\\\x\\\\y", "z"}},
        SplitCase{"programUnclosedQuote", "\"C:\\my tool -x", {"C:\\my tool -x"}},
        SplitCase{"quotedArgument", "p \"a b\" c", {"p", "a b", "c"}},
        SplitCase{"quotesMidArgument", "p a\"b c\"d", {"p", "ab cd"}},
        SplitCase{"emptyQuotedArgument", "p \"\" x", {"p", "", "x"}},
        SplitCase{"emptyQuotedArgumentLast", "p \"\"", {"p", ""}},
        SplitCase{"twoEmptyQuotedArguments", "p \"\" \"\"", {"p", "", ""}},
        SplitCase{"unclosedQuoteRunsToTheEnd", "p \"a  b", {"p", "a  b"}},
        SplitCase{"tabInsideQuotesKept", "p \"a\tb\"", {"p", "a\tb"}},
        SplitCase{"newlineIsNoSeparator", "p a\nb", {"p", "a\nb"}},
        SplitCase{"backslashesBeforeOtherCharactersStand", "p a\\\\b c\\ d\\\\", {"p", "a\\\\b", "c\\", "d\\\\"}},
        SplitCase{"oneBackslashEscapesQuote", "p a\\\"b", {"p", "a\"b"}},
        SplitCase{"twoBackslashesThenOpeningQuote", "p a\\\\\"b c\"", {"p", "a\\b c"}},
        SplitCase{"threeBackslashesThenQuote", "p a\\\\\\\"b", {"p", "a\\\"b"}},
        SplitCase{"fourBackslashesThenClosingQuote", "p \"a\\\\\\\\\" b", {"p", "a\\\\", "b"}},
        SplitCase{"escapedQuoteInsideQuotes", "p \"a \\\" b\"", {"p", "a \" b"}},
        SplitCase{"doubledQuoteInsideQuotesKeepsTheRunOpen", "p \"a\"\"b c\"", {"p", "a\"b c"}},
        SplitCase{"fourQuotesGiveOneQuote", "p \"\"\"\"", {"p", "\""}},
        SplitCase{"doubledQuoteOutsideQuotesIsAnEmptyRun", "p a\"\"b c", {"p", "ab", "c"}},
        SplitCase{"backslashesThenDoubledQuoteInsideQuotes", "p \"a\\\\\"\"b\"", {"p", "a\\\"b"}},
        SplitCase{"closedRunContinuesTheWord", "p \"a b\"c d", {"p", "a bc", "d"}},
        SplitCase{"bytesPassUnchanged", "p \xC3\xA9t\xE9 \xFF\xFE", {"p", "\xC3\xA9t\xE9", "\xFF\xFE"}}),
    testing_support::NamedByLabel());

// A bare word and the exact text that QuoteArgument must make of it.
struct QuoteCase {
    const char* label;
    std::string word;
    std::string quoted;
};

class CommandLineQuote : public testing::TestWithParam<QuoteCase> {};

// The exact text is compared, because a round trip alone would also pass with needless escapes.
TEST_P(CommandLineQuote, EscapesOnlyWhatTheSplitterReads)
{
    EXPECT_EQ(QuoteArgument(GetParam().word), GetParam().quoted);
}

// Even a plain word gets quotes, and an empty one must, or it would vanish from the line.
// Backslashes are doubled only before a quote, whether one in the word or the closing one: two
// backslashes and a quote become five backslashes and a quote, four for the pair and one to escape
// the quote. Left single, the last backslash of "C:\dir\" would escape the closing quote.
INSTANTIATE_TEST_SUITE_P(
    CommandLineRules, CommandLineQuote,
    testing::Values(QuoteCase{"empty", "", "\"\""}, QuoteCase{"plain", "abc", "\"abc\""},
                    QuoteCase{"blank", "a b", "\"a b\""}, QuoteCase{"quote", "a\"b", "\"a\\\"b\""},
                    QuoteCase{"innerBackslashesStand", "C:\\a\\\\b", "\"C:\\a\\\\b\""},
                    QuoteCase{"trailingBackslashDoubled", "C:\\dir\\", "\"C:\\dir\\\\\""},
                    QuoteCase{"backslashBeforeQuote", "a\\\"b", "\"a\\\\\\\"b\""},
                    QuoteCase{"twoBackslashesBeforeQuote", "\\\\\"", "\"\\\\\\\\\\\"\""}),
    testing_support::NamedByLabel());

// A word that quoting could damage; the word itself is the expected result, so no second field is
// needed.
struct NastyWord {
    const char* label;
    std::string word;
};

// Shared by the parameterised round trips and by the test that puts the whole table on one line,
// so a new entry is tried in both ways.
const NastyWord NastyWords[] = {
    {"empty", ""},
    {"blank", " "},
    {"tab", "\t"},
    {"blanks", "Tamborels pack 1.tar"},
    {"quote", "\""},
    {"twoQuotes", "\"\""},
    {"quotedWord", "\"quoted\""},
    {"quoteInside", "a\"b"},
    {"backslash", "\\"},
    {"twoBackslashes", "\\\\"},
    {"trailingBackslash", "C:\\Tamborels\\"},
    {"trailingBackslashes", "a b\\\\\\"},
    {"backslashQuote", "\\\""},
    {"backslashesQuoteBackslashes", "a\\\\\"\\\\b"},
    {"uncPath", "\\\\server\\share\\x"},
    {"leadingDash", "-xvf"},
    {"longOption", "--file=a b"},
    {"newline", "line\nbreak"},
    {"carriageReturn", "a\r\n"},
    {"shellCharacters", "$HOME `id` 'x' & | < > ; ^ %PATH% !"},
    {"utf8", "Pl\xC3\xA0nol \xE2\x82\xAC"},
    {"notUtf8", "caf\xE9 \xFF\xFE\x80"},
};

class CommandLineRoundTrip : public testing::TestWithParam<NastyWord> {};

// The quoted word comes after a program name because the first word is split by other rules, under
// which an escaped quote would not read back.
TEST_P(CommandLineRoundTrip, QuotedWordSplitsBackAlone)
{
    EXPECT_EQ(SplitCommandLine("tar.exe " + QuoteArgument(GetParam().word)), (Words{"tar.exe", GetParam().word}));
}

// A quoted word that left its run open would swallow what follows. The word therefore stands
// twice, parted once by a tab and once by a blank, with a known word at the end.
TEST_P(CommandLineRoundTrip, QuotedWordKeepsItsNeighbours)
{
    const std::string& word = GetParam().word;
    const std::string line =
        "tar.exe -x " + QuoteArgument(word) + "\t" + QuoteArgument(word) + " " + QuoteArgument("after");
    EXPECT_EQ(SplitCommandLine(line), (Words{"tar.exe", "-x", word, word, "after"}));
}

INSTANTIATE_TEST_SUITE_P(CommandLineWords, CommandLineRoundTrip, testing::ValuesIn(NastyWords),
                         testing_support::NamedByLabel());

// Every word has the others as neighbours here, so one that ends its run wrongly shifts the words
// after it. The quoted program path holds a blank as well, to check that the arguments still start
// in the right place.
TEST(CommandLineRoundTrip, AllNastyWordsInOneLine)
{
    std::string line = "\"C:\\Program Files\\Tamborels\\bin\\tar.exe\"";
    Words expected{"C:\\Program Files\\Tamborels\\bin\\tar.exe"};
    for (const NastyWord& nasty : NastyWords) {
        line += " " + QuoteArgument(nasty.word);
        expected.push_back(nasty.word);
    }
    EXPECT_EQ(SplitCommandLine(line), expected);
}

}  // namespace
