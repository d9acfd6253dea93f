// Names a test parameter by its `label` when GoogleTest prints it, instead of dumping its bytes.
#pragma once

#include <ostream>

namespace testing_support {

template <typename Case>
    requires requires(const Case& c) { *static_cast<std::ostream*>(nullptr) << c.label; }
void PrintTo(const Case& value, std::ostream* out)
{
    *out << value.label;
}

}  // namespace testing_support
