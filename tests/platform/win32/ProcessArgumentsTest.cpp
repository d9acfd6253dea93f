// Starting a program from its arguments on every host: each argument reaches it as one, and the variables
// added for it reach it alone.
#include "win32/Environment.h"
#include "win32/Process.h"

#include "BesideProgram.h"
#include "TempDrive.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testing_support::TempDrive;

#ifdef _WIN32
// The helper program is looked for beside the test program, and its file name carries an extension
// on Windows.
constexpr char ShowArguments[] = "show_arguments.exe";
#else
constexpr char ShowArguments[] = "show_arguments";
#endif

// In UTF-16 for the calls on this process's own environment. The tests spell the same name again
// in narrow text for the child, and the two must stay equal.
constexpr char16_t Variable[] = u"TAMBORELS_TEST_VARIABLE";

// Sets the variable for this process while it lives, and removes it after.
class OwnVariable {
public:
    explicit OwnVariable(const std::u16string& value) { win32::SetEnvironmentVariableW(Variable, value); }
    // nullopt removes the variable; a value it had before the object was made isn't brought back.
    ~OwnVariable() { win32::SetEnvironmentVariableW(Variable, std::nullopt); }
    // A copy would remove the variable when it is destroyed, while the first object still counts
    // on it.
    OwnVariable(const OwnVariable&) = delete;
    OwnVariable& operator=(const OwnVariable&) = delete;
};

class ProcessArgumentsTest : public ::testing::Test {
protected:
    // show_arguments started in T:\ with `arguments` and `environment`, waited for.
    void Run(const std::vector<std::string>& arguments, const std::vector<win32::EnvironmentVariable>& environment)
    {
        // The child starts in T:\, so the files "arguments" and "variable" that the tests read
        // afterwards land on drive_. Waiting for its end before returning is what makes them
        // complete by then.
        win32::STARTUPINFOA startup;
        win32::PROCESS_INFORMATION info;
        ASSERT_TRUE(win32::CreateProcessWithArguments(testing_support::BesideProgram(ShowArguments).string(),
                                                      arguments, environment, 0, "T:\\", startup, info));
        // Waits at most 60000 ms, so a child that hangs fails the test instead of blocking the
        // run.
        ASSERT_EQ(win32::WaitForSingleObject(info.hProcess, 60000), win32::WaitObject0);
        // Starts as StillActive, which is not 0, so a code that was never filled in can't pass for
        // success.
        win32::DWORD exitCode = win32::StillActive;
        ASSERT_TRUE(win32::GetExitCodeProcess(info.hProcess, exitCode));
        EXPECT_EQ(exitCode, 0u);
    }

    // The arguments that show_arguments wrote down.
    std::vector<std::string> ArgumentsSeen() const
    {
        std::vector<std::string> seen;
        const std::string written = testing_support::ReadFile(drive_.Host("arguments"));
        // Each argument, the last included, has to end in a NUL, which is how empty ones survive.
        // For "xvf", NUL, NUL (5 characters) the first round takes "xvf" and moves start to 4; the
        // second finds the NUL at 4, adds an empty string and stops at 5.
        for (std::size_t start = 0; start < written.size();) {
            const std::size_t end = written.find('\0', start);
            seen.push_back(written.substr(start, end - start));
            start = end + 1;
        }
        return seen;
    }

    // Made anew for each test, so a file found on it was written by that test's own child.
    TempDrive drive_;
};

TEST_F(ProcessArgumentsTest, EachArgumentReachesTheProgramAsOne)
{
    // Chosen to break careless quoting: empty and blank arguments, quotes, tabs, and backslashes
    // at the end. On Windows "trailing \" needs quotes for its blank, and its last backslash must
    // then be doubled, or it would escape the closing quote.
    const std::vector<std::string> arguments = {
        "xvf", "a b", "", " ", "\"", "a \"quoted\" word", "C:\\Tamborels\\", "x\\\\", "\\\"", "tab\there",
        "trailing \\", "--file=a b",
    };
    Run(arguments, {});
    EXPECT_EQ(ArgumentsSeen(), arguments);
    // No variable was added and this process has none, so the child must not have written the
    // file.
    EXPECT_FALSE(fs::exists(drive_.Host("variable")));
}

TEST_F(ProcessArgumentsTest, AnAddedVariableReachesTheProgramAndNotThisProcess)
{
    // With no arguments given, the file "variable" is what this test looks at.
    Run({}, {{"TAMBORELS_TEST_VARIABLE", "for the child"}});
    EXPECT_EQ(testing_support::ReadFile(drive_.Host("variable")), "for the child");
    EXPECT_EQ(win32::GetEnvironmentVariableW(Variable), std::nullopt);
}

TEST_F(ProcessArgumentsTest, AnAddedVariableTakesThePlaceOfOursForTheProgramAlone)
{
    // Lives to the end of the test, so the parent's value is there both when the child starts and
    // when it is checked afterwards.
    const OwnVariable ours(u"ours");
    Run({}, {{"TAMBORELS_TEST_VARIABLE", "theirs"}});
    EXPECT_EQ(testing_support::ReadFile(drive_.Host("variable")), "theirs");
    EXPECT_EQ(win32::GetEnvironmentVariableW(Variable), std::u16string(u"ours"));
}

TEST_F(ProcessArgumentsTest, WithoutAddedVariablesTheProgramInheritsOurs)
{
    const OwnVariable ours(u"inherited");
    // An empty list must mean the parent's environment as it is, not an environment without
    // variables.
    Run({}, {});
    EXPECT_EQ(testing_support::ReadFile(drive_.Host("variable")), "inherited");
}

}  // namespace
