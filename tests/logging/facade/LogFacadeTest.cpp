// The log facade: silent when off; one record of nine arguments per line when on; one finalize.
#include "U_LogBase.h"

#include "CapturingTavrelLib.h"

#include "win32/Threads.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Drives the log facade against the recording library and then reads the recorded calls. Lines
// logged while the facade is active arrive as records that start with the thread's number and a
// space; destroying a facade that has logged adds the finalizing mark. The list of calls is
// global, so each test has to start with it empty.
std::u16string ThreadPrefix()
{
    const std::string id = std::to_string(win32::GetCurrentThreadId());
    return std::u16string(id.begin(), id.end()) + u' ';
}

class LogFacade : public testing::Test {
protected:
    void SetUp() override { capture::calls.clear(); }
};

TEST_F(LogFacade, GlobalLogStartsSwitchedOffAndStaysSilent)
{
    ASSERT_NE(GlobalLog, nullptr);
    EXPECT_FALSE(GlobalLog->Active);
    EXPECT_TRUE(GlobalLog->LogName.empty());
    GlobalLog->Log(u"TFileUtils.DeleteDirectory D:\\x\\");
    GlobalLog->Log(u"");
    EXPECT_TRUE(capture::calls.empty());
}

TEST_F(LogFacade, FreeingASwitchedOffFacadeCallsNothing)
{
    {
        TLogBase log;
        log.Log(u"line");
    }
    EXPECT_TRUE(capture::calls.empty());
}

TEST_F(LogFacade, EachLineIsOneRecordWithTheNineArguments)
{
    {
        // The facade lives in its own block because its destruction makes the last call: three
        // lines and one finalize give the four calls expected below.
        TLogBase log;
        log.Active = true;
        log.LogName = u"Tamborels";
        log.Log(u"first \u00E0 line");
        log.Log(u"");
        log.LogName.clear();
        log.Log(u"third");
    }
    ASSERT_EQ(capture::calls.size(), 4u);
    const std::u16string texts[] = {u"first \u00E0 line", u"", u"third"};
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(capture::calls[i].has_value());
        const capture::Record& record = *capture::calls[i];
        // An empty line still gives a record, holding the prefix alone: on thread 42 its text is
        // "42 ".
        EXPECT_EQ(record.text, ThreadPrefix() + texts[i]);
        EXPECT_EQ(record.format, 0);
        EXPECT_EQ(record.indent, 0);
        EXPECT_EQ(record.level, 3);
        EXPECT_EQ(record.section, u"default");
        EXPECT_EQ(record.category, u"generic");
        EXPECT_EQ(record.options, 0);
        EXPECT_EQ(record.tabMode, 1);
    }
    EXPECT_EQ(capture::calls[0]->logName, u"Tamborels");
    EXPECT_EQ(capture::calls[2]->logName, std::nullopt) << "an empty log name passes as a null pointer";
    EXPECT_FALSE(capture::calls[3].has_value()) << "the library is finalized once, after the last record";
}

}  // namespace
