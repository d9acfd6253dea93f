// A file that one writer fills from its start while others may read it: the install log.
#pragma once

#include "base/WideString.h"

#include <memory>
#include <string_view>

namespace win32 {

class OutputFile {
public:
    virtual ~OutputFile();

    // Appends `bytes`. Nothing of ours buffers them: once this returns they are the
    // system's, so a reader sees them at once and a process killed afterwards keeps
    // them. False, with the last error set, when not all of them could be written.
    virtual bool Write(std::string_view bytes) = 0;

    // The bytes written so far reach the disk before this returns, as FlushFileBuffers makes them:
    // a log flushed so is whole up to there after the machine stops. A pipe, a terminal or another
    // device keeps no bytes of its own, and succeeds without doing anything. False, with the last
    // error set, when the disk could not take them.
    virtual bool Flush() = 0;
};

// Whether an existing file of the name is emptied and written, or left as it is.
enum class OutputCreation {
    Always,  // CREATE_ALWAYS
    New,     // CREATE_NEW: an existing name fails with ErrorFileExists, a link's, even one that leads nowhere
};

// Creates the file `path`, or empties it when it exists and `creation` allows it, for
// writing while others read, as CreateFileW(GENERIC_WRITE, FILE_SHARE_READ, creation) and
// its handle would: while the file is held, a second writer is refused. Null, with the
// last error set, when that cannot be done: a missing folder on the way, a folder of that
// name, a read-only file, a file that another writer holds (ErrorSharingViolation, the
// file left as it was), any existing name for OutputCreation::New.
std::unique_ptr<OutputFile> CreateOutputFile(const WideString& path, OutputCreation creation = OutputCreation::Always);

}  // namespace win32
