// UnderWine on Linux hosts: never.
#include "Wine.h"

namespace testing_support {

bool UnderWine() { return false; }

}  // namespace testing_support
