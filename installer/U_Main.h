// TFMain, the setup's main window, with the window steps of the installation run.
#pragma once

#include "SetupExitCode.h"

#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"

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
    // The installation with its windows and closing steps; returns how it ended, as the report was told.
    SetupExitCode RunInstallation();

    // The folder of the edit box, ending in "\", as the run reads it.
    std::string TargetFolder() const;

    // True when FormShow chose the library folder: only the designs are installed.
    bool LibraryTarget() const { return FLibraryTarget; }

    // The folder of /DIR: FormShow puts it in place of the one it found. Naming one of the
    // two known folders, it brings that folder's layout; any other keeps the layout found.
    void ChooseFolder(const std::string& folder) { chosenFolder_ = folder; }
    // A run with nobody at the screen: the folder is chosen as showing the window would,
    // and the installation starts at once, with the progress window or with no window.
    // Returns how the installation ended.
    SetupExitCode InstallUnattended(bool showProgress);

private:
    bool FLibraryTarget = false;
    std::optional<std::string> chosenFolder_;
    bool showProgress_ = true;
};

extern TFMain* FMain;
