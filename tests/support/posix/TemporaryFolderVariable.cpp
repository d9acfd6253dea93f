// TemporaryFolderVariable on Linux hosts: TMPDIR, which std::filesystem::temp_directory_path reads.
#include "TemporaryFolderSeam.h"

namespace testing_support {

std::u16string TemporaryFolderVariable() { return u"TMPDIR"; }

}  // namespace testing_support
