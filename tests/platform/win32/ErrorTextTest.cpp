// The words of an error code: Windows' own English text with the code's number, the same on every host.
#include "win32/ErrorText.h"
#include "win32/LastError.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

using namespace win32;

struct CodeText {
    DWORD code;
    const char* text;
};

void PrintTo(const CodeText& value, std::ostream* out) { *out << value.code; }

class ErrorText : public testing::TestWithParam<CodeText> {};

TEST_P(ErrorText, IsWindowsOwnMessageWithTheNumber) { EXPECT_EQ(SystemErrorText(GetParam().code), GetParam().text); }

INSTANTIATE_TEST_SUITE_P(
    Codes, ErrorText,
    testing::Values(
        CodeText{2, "The system cannot find the file specified (error 2)"},
        CodeText{3, "The system cannot find the path specified (error 3)"},
        CodeText{5, "Access is denied (error 5)"},
        CodeText{19, "The media is write protected (error 19)"},
        CodeText{32, "The process cannot access the file because it is being used by another process (error 32)"},
        CodeText{33, "The process cannot access the file because another process has locked a portion of the file "
                     "(error 33)"},
        CodeText{80, "The file exists (error 80)"},
        CodeText{87, "The parameter is incorrect (error 87)"},
        CodeText{112, "There is not enough space on the disk (error 112)"},
        CodeText{123, "The filename, directory name, or volume label syntax is incorrect (error 123)"},
        CodeText{145, "The directory is not empty (error 145)"},
        CodeText{183, "Cannot create a file when that file already exists (error 183)"},
        CodeText{193, "The program is not a valid Win32 application (error 193)"},
        CodeText{206, "The filename or extension is too long (error 206)"},
        CodeText{225, "Operation did not complete successfully because the file contains a virus or potentially "
                      "unwanted software (error 225)"},
        CodeText{267, "The directory name is invalid (error 267)"},
        CodeText{1117, "The request could not be performed because of an I/O device error (error 1117)"},
        CodeText{1260, "This program is blocked by group policy. For more information, contact your system "
                       "administrator (error 1260)"},
        CodeText{1921, "The name of the file cannot be resolved by the system (error 1921)"},
        CodeText{4551, "An Application Control policy has blocked this file (error 4551)"}),
    [](const testing::TestParamInfo<CodeText>& item) { return "code" + std::to_string(item.param.code); });

// Every code a service of the layer sets has its words, whichever host set it.
TEST(ErrorTextOfTheLayer, EveryCodeTheServicesSetHasItsWords)
{
    for (const DWORD code :
         {ErrorSuccess, ErrorFileNotFound, ErrorPathNotFound, ErrorTooManyOpenFiles, ErrorAccessDenied,
          ErrorInvalidHandle, ErrorNotEnoughMemory, ErrorNotSameDevice, ErrorNoMoreFiles, ErrorWriteProtect,
          ErrorSharingViolation, ErrorLockViolation, ErrorNotSupported, ErrorBadNetPath, ErrorBadDevType,
          ErrorFileExists, ErrorInvalidParameter, ErrorDiskFull, ErrorInvalidName, ErrorDirNotEmpty,
          ErrorAlreadyExists, ErrorBadExeFormat, ErrorEnvVarNotFound, ErrorFilenameExcedRange, ErrorFileTooLarge,
          ErrorVirusInfected, ErrorDirectory, ErrorIoDevice, ErrorAccessDisabledByPolicy, ErrorCantResolveFilename,
          ErrorSystemIntegrityPolicyViolation}) {
        const std::string text = SystemErrorText(code);
        const std::string number = " (error " + std::to_string(code) + ")";
        EXPECT_TRUE(text.size() > number.size() + 1 && text.ends_with(number)) << text;
        EXPECT_FALSE(text.starts_with("system error")) << text;
        EXPECT_EQ(text.find('%'), std::string::npos) << text;
    }
}

// A code with the customer bit set is an application's own: no system has words for it.
TEST(ErrorTextOfTheLayer, ACodeNoSystemWordsReadsAsASystemErrorWithItsNumber)
{
    EXPECT_EQ(SystemErrorText(0x20000001), "system error 536870913");
}

// A code that the system words but the layer never sets (21, "The device is not ready."): Windows
// gives its own words, Linux, whose messages word errno values only, none.
TEST(ErrorTextOfTheLayer, ACodeOutsideTheTableHasTheSystemsWordsWhereItHasAny)
{
    const std::string text = SystemErrorText(21);
#if defined(_WIN32)
    EXPECT_TRUE(text.ends_with(" (error 21)") && !text.starts_with("system error")) << text;
#else
    EXPECT_EQ(text, "system error 21");
#endif
}

}  // namespace
