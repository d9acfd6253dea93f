// CountedWideString: a copy of a wide text in the counted layout that TavrelLib10 reads.
#pragma once

#include "U_TavrelHeader.h"

#include "base/WideString.h"

#include <cstdint>
#include <memory>

// Owns [32-bit byte length][UTF-16 units][zero unit]; released with the object.
class CountedWideString {
public:
    explicit CountedWideString(const WideString& text);

    // The first unit, or a null pointer for an empty text.
    TavrelText Get() const;

    // The byte length that stands before the text a counted pointer names.
    static std::uint32_t ByteLength(TavrelText text);

private:
    std::unique_ptr<char16_t[]> buffer_;
};
