// Names a test parameter by its `label`: when GoogleTest prints it, instead of dumping its bytes,
// and in the name of each case of a parameterised suite.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace testing_support {

template <typename Case>
    requires requires(const Case& c) { *static_cast<std::ostream*>(nullptr) << c.label; }
void PrintTo(const Case& value, std::ostream* out)
{
    *out << value.label;
}

// The name generator of INSTANTIATE_TEST_SUITE_P that names each case by its label.
struct NamedByLabel {
    template <typename Case>
    std::string operator()(const testing::TestParamInfo<Case>& item) const
    {
        return std::string(item.param.label);
    }
};

}  // namespace testing_support
