// Wide string lists: the abstract TTntStrings and its stand-alone form TTntStringList.
#pragma once

#include "base/WideString.h"

#include <vector>

// An ordered list of wide strings; items keep the order in which they were added.
class TTntStrings {
public:
    virtual ~TTntStrings() = default;

    // Appends `item` and returns its index.
    virtual int Add(const WideString& item) = 0;
    virtual int Count() const = 0;
    // The item at `index`, 0 <= index < Count(); throws std::out_of_range otherwise.
    virtual const WideString& Get(int index) const = 0;
    virtual void Clear() = 0;

    const WideString& operator[](int index) const { return Get(index); }
};

class TTntStringList : public TTntStrings {
public:
    int Add(const WideString& item) override;
    int Count() const override;
    const WideString& Get(int index) const override;
    void Clear() override;

private:
    std::vector<WideString> items_;
};
