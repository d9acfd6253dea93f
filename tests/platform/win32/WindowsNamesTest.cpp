// The names Windows cannot hold, by the same rule on every host.
#include "win32/WindowsNames.h"

#include "win32/CodePage.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using win32::WhyWindowsCannotName;

TEST(WindowsNames, WhatWindowsCannotHoldAndWhy)
{
    const struct {
        std::u16string name;
        std::optional<std::string> why;
    } cases[] = {
        {u"rose.jpg", std::nullopt},
        {u".hidden", std::nullopt},
        {u" leading blank.jpg", std::nullopt},
        {u"auxiliary.jpg", std::nullopt},
        {u"com0.jpg", std::nullopt},
        {u"Ωμέγα.jpg", std::nullopt},
        {u"aux.jpg", "a device name (AUX)"},
        {u"AUX", "a device name (AUX)"},
        {u"con", "a device name (CON)"},
        {u"Nul .txt", "a device name (NUL)"},
        {u"prn.tar.gz", "a device name (PRN)"},
        {u"com1.png", "a device name (COM1)"},
        {u"LPT9", "a device name (LPT9)"},
        {u"COM\u00B9", "a device name (COM1)"},
        {u"com\u00B2.jpg", "a device name (COM2)"},
        {u"Lpt\u00B3.png", "a device name (LPT3)"},
        {u"LPT\u00B9 .txt", "a device name (LPT1)"},
        {u"COM\u2074.jpg", std::nullopt},
        {u"COM\u00B9\u00B9.jpg", std::nullopt},
        {u"\u00B9COM.jpg", std::nullopt},
        {u"CONIN$", "a device name (CONIN$)"},
        {u"conout$", "a device name (CONOUT$)"},
        {u"CONOUT$.log", "a device name (CONOUT$)"},
        {u"CONIN$$", std::nullopt},
        {u"name.", "a dot at its end"},
        {u"name ", "a blank at its end"},
        {u"a:b.jpg", "the character ':'"},
        {u"what?.jpg", "the character '?'"},
        {u"*.jpg", "the character '*'"},
        {u"a<b", "the character '<'"},
        {u"quote\"mark.jpg", "the character '\"'"},
        {u"pipe|.jpg", "the character '|'"},
        {u"back\\slash.jpg", "the character '\\'"},
        {u"new\nline.jpg", "a control character"},
        {u"unit\x1Fseparator.jpg", "a control character"},
        {win32::AnsiToWide("\xff.jpg"), "a byte that is no UTF-8 character"},
        {u"..", "a step to its own folder or the one above"},
        {std::u16string(255, u'n'), std::nullopt},
        {std::u16string(256, u'n'), "longer than 255 characters"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WhyWindowsCannotName(c.name), c.why) << win32::WideToAnsi(c.name);
    }
}

TEST(WindowsNames, TheFormOfAShortNameThatWindowsMayGiveAnotherFile)
{
    const struct {
        std::u16string_view name;
        bool shortForm;
    } cases[] = {
        {u"ABCDEF~1.JPG", true}, {u"abcdef~1.jpg", true}, {u"ABCD~GPT.JPG", true}, {u"AB12~1A3", true},
        {u"X~12345.PNG", true},  {u"ROSE~1", true},       {u"rose.jpg", false},    {u"~$rose.jpg", false},
        {u"~1.jpg", false},      {u"rose~.jpg", false},   {u"rose~1.jpeg", false}, {u"ABCDEFG~1.JPG", false},
        {u"rose~1!.jpg", false}, {u"my~rose.jpg", true},
    };
    for (const auto& c : cases) EXPECT_EQ(win32::HasShortNameForm(c.name), c.shortForm) << win32::WideToAnsi(std::u16string(c.name));
}

}  // namespace
