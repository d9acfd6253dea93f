// The recording stand-in: reads each counted text through its length prefix, as the library must.
#include "CapturingTavrelLib.h"

#include "CountedWideString.h"
#include "U_TavrelHeader.h"

#include <cstring>

namespace capture {

// Keeps the calls to the two library functions in one list shared by the whole program, in the
// order made, until a test clears it.
std::vector<std::optional<Record>> calls;

namespace {

// The length prefix counts bytes, two to a character: 12 bytes are 6 characters, and the
// terminator must stand at index 6. A missing one is written into the copy, so that the test's
// comparison fails visibly.
std::optional<std::u16string> Read(TavrelText text)
{
    if (text == nullptr) return std::nullopt;
    const std::uint32_t bytes = CountedWideString::ByteLength(text);
    std::u16string copy(text, bytes / 2);
    if (text[bytes / 2] != u'\0') copy += u"<no terminating zero>";
    return copy;
}

}  // namespace
}  // namespace capture

extern "C" void TavrelInsert(TavrelText logName, TavrelText text, std::int32_t format, std::int32_t indent,
                             std::int32_t level, TavrelText section, TavrelText category, std::int32_t options,
                             std::int32_t tabMode)
{
    using capture::Read;
    capture::calls.push_back(capture::Record{Read(logName), Read(text), format, indent, level, Read(section),
                                             Read(category), options, tabMode});
}

extern "C" void TavrelFinalize() { capture::calls.push_back(std::nullopt); }
