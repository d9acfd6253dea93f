// A stand-in for TavrelLib10 that records every call, for the facade's tests.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace capture {

struct Record {
    std::optional<std::u16string> logName;  // empty optional: a null pointer was passed
    std::optional<std::u16string> text;
    std::int32_t format, indent, level;
    std::optional<std::u16string> section, category;
    std::int32_t options, tabMode;
};

// Every call in order: a record for TavrelInsert, an empty optional for TavrelFinalize.
extern std::vector<std::optional<Record>> calls;

}  // namespace capture
