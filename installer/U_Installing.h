// TfInstalling, the progress window: a heading, the copy-files clip, a line of patience and a bar that measures time.
#pragma once

#include "vcl/ComCtrls.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"

class TfInstalling : public TForm {
public:
    explicit TfInstalling(TComponent* AOwner);

    TLabel* l1 = nullptr;
    TLabel* lInfo = nullptr;
    TAnimate* Animacio = nullptr;
    TProgressBar* pbProgress = nullptr;
    TTimer* tProgress = nullptr;

    void FormShow(TObject* Sender);
    void FormCloseQuery(TObject* Sender, bool& CanClose);
    void tProgressTimer(TObject* Sender);
};

extern TfInstalling* fInstalling;
