// TTntStringList: a wide string list held in a vector.
#include "tnt/TntClasses.h"

#include <stdexcept>

// Keeps the strings in a vector, duplicates included, so an index stays valid until Clear.
int TTntStringList::Add(const WideString& item)
{
    items_.push_back(item);
    return Count() - 1;
}

int TTntStringList::Count() const { return static_cast<int>(items_.size()); }

const WideString& TTntStringList::Get(int index) const
{
    // Negatives are refused before the cast, which would make -1 a huge index.
    if (index < 0 || index >= Count()) throw std::out_of_range("list index out of bounds");
    return items_[static_cast<std::size_t>(index)];
}

void TTntStringList::Clear() { items_.clear(); }
