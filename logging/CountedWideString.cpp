// CountedWideString: the length prefix is two UTF-16 units wide, so the text stays aligned.
#include "CountedWideString.h"

#include <cstring>

namespace {

// Builds one buffer from the byte count, the text and a closing zero unit; Get points past the
// count, and ByteLength steps back from such a pointer to read it.
constexpr std::size_t PrefixUnits = sizeof(std::uint32_t) / sizeof(char16_t);

}  // namespace

CountedWideString::CountedWideString(const WideString& text)
{
    if (text.empty()) return;
    buffer_ = std::make_unique<char16_t[]>(PrefixUnits + text.size() + 1);
    // The closing zero is not counted: "default" has 7 units, so 14 is stored.
    const auto byteLength = static_cast<std::uint32_t>(text.size() * sizeof(char16_t));
    std::memcpy(buffer_.get(), &byteLength, sizeof byteLength);
    std::memcpy(buffer_.get() + PrefixUnits, text.data(), byteLength);
    buffer_[PrefixUnits + text.size()] = u'\0';
}

TavrelText CountedWideString::Get() const { return buffer_ ? buffer_.get() + PrefixUnits : nullptr; }

std::uint32_t CountedWideString::ByteLength(TavrelText text)
{
    if (text == nullptr) return 0;
    std::uint32_t byteLength = 0;
    // The pointer must have this layout, since the units before it are read unchecked.
    std::memcpy(&byteLength, text - PrefixUnits, sizeof byteLength);
    return byteLength;
}
