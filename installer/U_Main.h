// TFMain, the setup's main window, with the installation run and ExecuteAndWait, the hidden command runner.
#pragma once

#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"

#include "win32/Win32Types.h"

#include <optional>
#include <string>

class TFMain : public TForm {
public:
    explicit TFMain(TComponent* AOwner);

    TLabel* lInstallDir = nullptr;
    TEdit* eInstallDir = nullptr;
    TLabel* lInfo = nullptr;
    TButton* bExit = nullptr;
    TButton* bNext = nullptr;

    void FormShow(TObject* Sender);
    void FormCloseQuery(TObject* Sender, bool& CanClose);
    void bExitClick(TObject* Sender);
    void bNextClick(TObject* Sender);

    // Asks "Exit Installation?"; true only when the user answers Yes.
    bool ConfirmExit();
    void RunInstallation();

    // True when FormShow chose the library folder: only the designs are installed.
    bool LibraryTarget() const { return FLibraryTarget; }

private:
    bool FLibraryTarget = false;
};

extern TFMain* FMain;

// Starts the program of `CommandLine` (8-bit, its path first) hidden, in the
// folder `WorkingFolder`, and returns its exit code once it has ended, handling
// the waiting window messages after each second of waiting. Returns nothing, at
// once, when it cannot start. An error that a message handler raises during the
// wait is swallowed, and the wait goes on until the program has ended.
std::optional<win32::DWORD> ExecuteAndWait(const std::string& CommandLine, const std::string& WorkingFolder);
