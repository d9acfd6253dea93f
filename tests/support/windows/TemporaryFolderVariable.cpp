// TemporaryFolderVariable on Windows hosts: TMP, the first variable GetTempPathW reads.
#include "TemporaryFolderSeam.h"

namespace testing_support {

std::u16string TemporaryFolderVariable() { return u"TMP"; }

}  // namespace testing_support
