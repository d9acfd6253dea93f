// OutputFile: what every host's output file shares.
#include "win32/OutputFile.h"

namespace win32 {

OutputFile::~OutputFile() = default;

}  // namespace win32
