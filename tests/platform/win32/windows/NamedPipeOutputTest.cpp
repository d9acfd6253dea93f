// The output file on Windows hosts: a named pipe, as a tool that reads the log as it grows makes it, is written and
// flushed as it is.
#include "win32/LastError.h"
#include "win32/OutputFile.h"

#include "win32/windows/Handle.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace {

TEST(NamedPipeOutput, IsWrittenAndFlushedWithoutBeingEmptiedOrHeld)
{
    const wchar_t* name = L"\\\\.\\pipe\\tamborels-log-test";
    const win32::windows::UniqueHandle reader(::CreateNamedPipeW(name, PIPE_ACCESS_INBOUND, PIPE_TYPE_BYTE | PIPE_WAIT,
                                                                 2, 0, 4096, 0, nullptr));
    ASSERT_TRUE(reader.Valid()) << ::GetLastError();

    const auto file = win32::CreateOutputFile(u"\\\\.\\pipe\\tamborels-log-test");
    ASSERT_NE(file, nullptr) << win32::GetLastError();
    EXPECT_TRUE(file->Write("a line\n"));
    // Before the reader has read: a flush that waited for it would wait for ever.
    EXPECT_TRUE(file->Flush()) << win32::GetLastError();

    char read[16] = {};
    DWORD length = 0;
    ASSERT_TRUE(::ReadFile(reader.Get(), read, sizeof read - 1, &length, nullptr)) << ::GetLastError();
    EXPECT_EQ(length, 7U);
    EXPECT_STREQ(read, "a line\n");
}

}  // namespace
