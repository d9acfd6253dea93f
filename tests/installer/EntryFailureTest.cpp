// A failed entry told in words: a holder's error as one that passes, with what to do; any other in the system's words.
#include "EntryFailure.h"

#include "win32/ErrorText.h"
#include "win32/LastError.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(EntryFailure, AHoldersErrorSaysWhatToDoAndAnyOtherWhatTheSystemSays)
{
    const WideString path = u"D:\\Mervadex\\Tamborels\\no-such-cover.jpg";
    const std::string text = "D:\\Mervadex\\Tamborels\\no-such-cover.jpg";
    const struct {
        const char* label;
        win32::DWORD error;
        std::string told;
    } cases[] = {
        {"held open", win32::ErrorSharingViolation,
         text + " is in use by another program. Close that program, then start the setup again."},
        {"locked", win32::ErrorLockViolation,
         text + " is in use by another program. Close that program, then start the setup again."},
        // Deleted while another program held it open: it goes once that program lets go.
        {"a deletion still pending", win32::ErrorDeletePending,
         text + " is being deleted by another program. Start the setup again once it is gone."},
        {"refused for good", win32::ErrorAccessDenied,
         text + ": " + win32::SystemErrorText(win32::ErrorAccessDenied) + "."},
    };
    for (const auto& c : cases) EXPECT_EQ(Described({path, c.error}), c.told) << c.label;
}

}  // namespace
