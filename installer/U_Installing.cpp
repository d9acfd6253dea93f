// TfInstalling: its layout, the refusal to close, and the bar's sixth-of-what-is-left step.
#include "U_Installing.h"

#include "SetupReport.h"

TfInstalling* fInstalling = nullptr;

TfInstalling::TfInstalling(TComponent* AOwner) : TForm(AOwner)
{
    Name = "fInstalling";
    SetClientSize(320, 154);
    SetCaption("VELNO Tamborels v2");
    SetBorderStyle(TFormBorderStyle::bsDialog);
    SetPosition(TPosition::poScreenCenter);
    SetColor(clBtnFace);
    TFont font;
    font.Name = "MS Sans Serif";
    font.Height = -11;
    font.Color = clWindowText;
    SetFont(font);

    l1 = CreateControl<TLabel>("l1", 27, 16, 269, 13);
    l1->SetCaption("Installing Tamborels...");

    lInfo = CreateControl<TLabel>("lInfo", 24, 104, 85, 13);
    lInfo->SetCaption("Please, be patient");

    Animacio = CreateControl<TAnimate>("Animacio", 24, 32, 272, 60);
    Animacio->SetCenter(true);
    Animacio->SetTransparent(true);
    Animacio->SetCommonAVI(TCommonAVI::aviCopyFiles);

    pbProgress = CreateControl<TProgressBar>("pbProgress", 24, 120, 273, 17);

    tProgress = CreateOwned<TTimer>(this);
    tProgress->Name = "tProgress";
    tProgress->SetEnabled(false);
    tProgress->SetInterval(3000);
    tProgress->OnTimer = [this](TObject* Sender) { tProgressTimer(Sender); };

    OnShow = [this](TObject* Sender) { FormShow(Sender); };
    OnCloseQuery = [this](TObject* Sender, bool& CanClose) { FormCloseQuery(Sender, CanClose); };
}

void TfInstalling::FormShow(TObject*) { tProgress->SetEnabled(true); }

void TfInstalling::FormCloseQuery(TObject*, bool& CanClose)
{
    Report.Message("Please, wait while installing...");
    CanClose = false;
}

void TfInstalling::tProgressTimer(TObject*)
{
    const int max = pbProgress->Max();
    const int position = pbProgress->Position();
    // Integer division truncates toward zero: the step is 0 once fewer than six remain.
    const int step = (max - position) / 6;
    pbProgress->SetPosition(position + step);
    Application->ProcessMessages();
}
