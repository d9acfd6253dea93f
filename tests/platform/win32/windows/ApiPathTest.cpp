// The path the Windows services hand the API: as given below the old limit, in the extended-length form from it on.
#include "win32/ExtendedPath.h"

#include "win32/windows/WinEntry.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using win32::LongestPlainPath;
using win32::windows::ApiPath;

// `start` followed by as many "x" as make a path of `length` characters.
std::wstring PathOf(const std::wstring& start, std::size_t length) { return start + std::wstring(length - start.size(), L'x'); }

TEST(ApiPath, TakesTheExtendedFormOfItsKindFromTheOldLimitOn)
{
    const std::wstring drive = L"D:\\Mervadex\\";
    const std::wstring share = L"\\\\studio-nas\\designs\\";
    const struct {
        std::wstring path;
        std::wstring api;
    } cases[] = {
        {PathOf(drive, LongestPlainPath - 1), PathOf(drive, LongestPlainPath - 1)},
        {PathOf(drive, LongestPlainPath), L"\\\\?\\" + PathOf(drive, LongestPlainPath)},
        {PathOf(drive, 260), L"\\\\?\\" + PathOf(drive, 260)},
        {PathOf(share, LongestPlainPath - 1), PathOf(share, LongestPlainPath - 1)},
        {PathOf(share, LongestPlainPath), L"\\\\?\\UNC\\" + PathOf(share, LongestPlainPath).substr(2)},
        {PathOf(share, 260), L"\\\\?\\UNC\\" + PathOf(share, 260).substr(2)},
        {L"\\\\?\\" + PathOf(drive, 300), L"\\\\?\\" + PathOf(drive, 300)},
        {L"\\\\?\\UNC\\" + PathOf(share.substr(2), 300), L"\\\\?\\UNC\\" + PathOf(share.substr(2), 300)},
    };
    for (const auto& c : cases) EXPECT_EQ(ApiPath(c.path), c.api) << c.path.size() << " characters";
}

// A name that Windows reads as a device names the entry of its folder only through the prefix;
// without a folder it means the device itself, and every other short path stays as it is.
TEST(ApiPath, TakesTheExtendedFormForAnEntryNamedAsADevice)
{
    const struct {
        std::wstring path;
        std::wstring api;
    } cases[] = {
        {L"D:\\Mervadex\\com1", L"\\\\?\\D:\\Mervadex\\com1"},
        {L"D:\\Mervadex\\AUX", L"\\\\?\\D:\\Mervadex\\AUX"},
        {L"D:/Mervadex/PRN", L"\\\\?\\D:\\Mervadex\\PRN"},
        {L"D:\\Mervadex\\rose.jpg", L"D:\\Mervadex\\rose.jpg"},
        {L"D:\\Mervadex\\console", L"D:\\Mervadex\\console"},
        {L"COM1", L"COM1"},
    };
    for (const auto& c : cases) EXPECT_EQ(ApiPath(c.path), c.api) << testing::PrintToString(c.path);
}

}  // namespace
