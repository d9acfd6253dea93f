// PathText and MemberText: a member's path with its control characters and undecodable bytes escaped, its kind in words.
#include "archive/MemberText.h"

#include "win32/CodePage.h"

namespace archives {

namespace {

void AppendEscaped(std::string& text, unsigned code)
{
    constexpr char Digits[] = "0123456789ABCDEF";
    text += "\\x";
    text += Digits[(code >> 4) & 0xF];
    text += Digits[code & 0xF];
}

}  // namespace

std::string PathText(std::u16string_view path)
{
    std::string text;
    std::size_t start = 0;  // the first unit not yet in `text`
    for (std::size_t i = 0; i < path.size(); ++i) {
        const char16_t unit = path[i];
        const bool control = unit < 0x20 || unit == 0x7F;
        if (!control && !win32::IsEscapedByte(unit)) continue;
        win32::AppendAnsi(text, path.substr(start, i - start));
        AppendEscaped(text, control ? unit : unit - 0xDC00);
        start = i + 1;
    }
    win32::AppendAnsi(text, path.substr(start));
    return text;
}

std::string MemberText(const Member& member)
{
    const std::string path = PathText(member.path);
    switch (member.kind) {
    case MemberKind::Folder: return "the folder " + path;
    case MemberKind::File: return "the file " + path + " (" + std::to_string(member.size) + " bytes)";
    case MemberKind::SymbolicLink: return "the symbolic link " + path;
    case MemberKind::HardLink: return "the hard link " + path + " to " + PathText(member.linkTarget);
    default: return "the entry " + path;
    }
}

}  // namespace archives
