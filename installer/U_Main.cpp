// TFMain: the main window's layout, folder detection and the ways out.
#include "U_Main.h"

#include "SetupReport.h"
#include "TargetFolder.h"
#include "U_Installing.h"

#include "vcl/Dialogs.h"
#include "vcl/SysUtils.h"

TFMain* FMain = nullptr;

namespace {

const std::string ServicesFolder = "D:\\Photo\\Apps\\Zumix\\services\\tamborels";
const std::string LibraryFolder = "D:\\Mervadex\\Library\\Tamborels\\";

TFont FormFont()
{
    TFont font;
    font.Name = "MS Sans Serif";
    font.Height = -11;
    font.Color = clWindowText;
    return font;
}

TFont TitleFont()
{
    TFont font;
    font.Name = "Arial";
    font.Height = -16;
    font.Style = TFontStyle::fsBold;
    font.Color = clNavy;
    return font;
}

}  // namespace

TFMain::TFMain(TComponent* AOwner) : TForm(AOwner)
{
    Name = "FMain";
    SetBounds(493, 364, 406, 174);
    SetCaption("Tamborels v2");
    SetBorderStyle(TFormBorderStyle::bsDialog);
    SetPosition(TPosition::poScreenCenter);
    SetColor(clBtnFace);
    SetFont(FormFont());

    // Titol belongs to the form only; no field names it.
    auto* Titol = CreateControl<TLabel>("Titol", 32, 16, 345, 19);
    Titol->SetCaption("Tamborels v2 Installer");
    Titol->SetFont(TitleFont());

    lInstallDir = CreateControl<TLabel>("lInstallDir", 32, 48, 95, 13);
    lInstallDir->SetCaption("InstallationDirectory:");

    eInstallDir = CreateControl<TEdit>("eInstallDir", 32, 64, 337, 21);
    eInstallDir->SetText(LibraryFolder);

    lInfo = CreateControl<TLabel>("lInfo", 32, 104, 261, 13);
    lInfo->SetCaption("To begin the installation click Next, otherwise, click Exit");

    bExit = CreateControl<TButton>("bExit", 32, 128, 105, 25);
    bExit->SetCaption("Exit Installation");
    bExit->OnClick = [this](TObject* Sender) { bExitClick(Sender); };

    bNext = CreateControl<TButton>("bNext", 272, 128, 105, 25);
    bNext->SetCaption("Next >>");
    bNext->OnClick = [this](TObject* Sender) { bNextClick(Sender); };

    bExit->SetTabOrder(0);
    bNext->SetTabOrder(1);
    eInstallDir->SetTabOrder(2);

    OnShow = [this](TObject* Sender) { FormShow(Sender); };
    OnCloseQuery = [this](TObject* Sender, bool& CanClose) { FormCloseQuery(Sender, CanClose); };
}

void TFMain::FormShow(TObject*)
{
    if (DirectoryExists(ServicesFolder)) {
        FLibraryTarget = false;
        eInstallDir->SetText(ServicesFolder);
    } else if (DirectoryExists(LibraryFolder)) {
        FLibraryTarget = true;
        eInstallDir->SetText(LibraryFolder);
    }
    if (chosenFolder_) {
        eInstallDir->SetText(*chosenFolder_);
        if (SameFolder(*chosenFolder_, ServicesFolder)) {
            FLibraryTarget = false;
        } else if (SameFolder(*chosenFolder_, LibraryFolder)) {
            FLibraryTarget = true;
        }
    }
}

std::string TFMain::TargetFolder() const { return TargetFolderOf(eInstallDir->Text()); }

void TFMain::FormCloseQuery(TObject*, bool& CanClose)
{
    CanClose = ConfirmExit();
    if (CanClose) Report.Finish(SetupExitCode::Cancelled);
}

void TFMain::bExitClick(TObject*)
{
    if (ConfirmExit()) {
        Report.Finish(SetupExitCode::Cancelled);
        Application->Terminate();
    }
}

void TFMain::bNextClick(TObject*) { RunInstallation(); }

SetupExitCode TFMain::InstallUnattended(bool showProgress)
{
    showProgress_ = showProgress;
    FormShow(this);
    return RunInstallation();
}

bool TFMain::ConfirmExit()
{
    return MessageDlg("Exit Installation?", TMsgDlgType::mtConfirmation, {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}, 0) ==
           mrYes;
}
