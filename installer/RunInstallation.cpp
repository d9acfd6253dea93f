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

void TFMain::RunInstallation()
{
    const ClosingSteps closing;
    SetupExitCode ifInterrupted = SetupExitCode::BackupIncomplete;
    try {
        Hide();
        if (showProgress_) {
            fInstalling->Show();
            fInstalling->Animacio->Play(0, fInstalling->Animacio->FrameCount(), 0);
        }
        Application->ProcessMessages();
        Report.Finish(InstallPack(TargetFolder(), LibraryTarget(), SetupFolderOf(Application->ExeName()), this,
                                  ifInterrupted));
    } catch (const vcl::NoScreen&) {
        // A silent run where no window can show: the setup says so where it was started.
        throw;
    } catch (...) {
        const std::string error = DescriptionOf(std::current_exception());
        if (Report.Silent()) {
            // Nobody is there to close the box that would show it.
            Report.Problem(error);
            Report.Finish(ifInterrupted);
            return;
        }
        Report.Note("Error: " + error);
        Report.Finish(ifInterrupted);
        throw;
    }
}
