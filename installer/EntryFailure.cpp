// Described: a holder's errors in the user's words, every other in the system's.
#include "EntryFailure.h"

#include "win32/CodePage.h"
#include "win32/ErrorText.h"
#include "win32/FileHolders.h"
#include "win32/LastError.h"

namespace {

// The programs that hold `path`, as " (Photo Designer, Indexer)"; nothing where none can be named.
std::string HoldersOf(const WideString& path)
{
    std::string names;
    for (const std::string& name : win32::ProgramsHolding(path)) names += (names.empty() ? "" : ", ") + name;
    return names.empty() ? names : " (" + names + ")";
}

}  // namespace

std::string Described(const EntryFailure& failure)
{
    const std::string path = win32::WideToAnsi(failure.path);
    switch (failure.error) {
    case win32::ErrorSharingViolation:
    case win32::ErrorLockViolation:
        return path + " is in use by another program" + HoldersOf(failure.path) +
               ". Close that program, then start the setup again.";
    case win32::ErrorDeletePending:
        return path + " is being deleted by another program. Start the setup again once it is gone.";
    default: return path + ": " + win32::SystemErrorText(failure.error) + ".";
    }
}
