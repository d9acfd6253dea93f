// GUI test tool on the FLTK driver: the setup's windows, the progress window shown and playing until killed.
#include "U_Installing.h"
#include "U_Main.h"

#include "vcl/Forms.h"

int main()
{
    Application->Initialize();
    Application->SetTitle("Tamborels V2 Setup");
    Application->CreateForm(FMain);
    Application->CreateForm(fInstalling);
    // What the installation run shows while it waits for tar: the progress
    // window in the main window's place, ticking and playing, handling messages.
    fInstalling->Show();
    fInstalling->Animacio->Play(0, fInstalling->Animacio->FrameCount(), 0);
    while (!Application->Terminated()) Application->HandleMessage();
    return 0;
}
