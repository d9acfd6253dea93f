// TFMain.RunInstallation: the window steps around the installation of the pack, and the closing steps.
#include "U_Main.h"

#include "PackInstallation.h"
#include "SetupReport.h"
#include "U_Installing.h"

#include "vcl/Driver.h"

#include <exception>
#include <memory>

namespace {

// The closing steps, on every way out of the run: the lists are released before (they are
// made after this), then the clip stops, the progress window goes and the program ends.
class ClosingSteps {
public:
    ClosingSteps() = default;
    ClosingSteps(const ClosingSteps&) = delete;
    ClosingSteps& operator=(const ClosingSteps&) = delete;
    ~ClosingSteps()
    {
        try {
            fInstalling->Animacio->Stop();
        } catch (...) {
            // The program ends all the same.
        }
        try {
            fInstalling->Hide();
        } catch (...) {
            // The program ends all the same.
        }
        Application->Terminate();
    }
};

}  // namespace

SetupExitCode TFMain::RunInstallation()
{
    const ClosingSteps closing;
    // How an interruption ends the run: InstallPack moves it on as the run gets further, and
    // puts how the run ended in its place.
    SetupExitCode outcome = SetupExitCode::BackupIncomplete;
    std::exception_ptr escaped;
    try {
        Hide();
        if (showProgress_) {
            fInstalling->Show();
            fInstalling->Animacio->Play(0, fInstalling->Animacio->FrameCount(), 0);
        }
        Application->ProcessMessages();
        outcome = InstallPack(TargetFolder(), LibraryTarget(), SetupFolderOf(Application->ExeName()), this, outcome);
    } catch (const vcl::NoScreen&) {
        // A silent run where no window can show: the setup says so where it was started.
        throw;
    } catch (...) {
        escaped = std::current_exception();
        const std::string error = DescriptionOf(escaped);
        if (Report.Silent()) {
            // Nobody is there to close the box that would show it.
            Report.Problem(error);
            escaped = nullptr;
        } else {
            Report.Note("Error: " + error);
        }
    }
    const SetupExitCode ending = Report.Finish(outcome);
    // The application shows it, as it shows every error that escaped.
    if (escaped) std::rethrow_exception(escaped);
    return ending;
}
