// The setup program's entry: the application, titled, with its two windows, and the message loop.
#include "U_Installing.h"
#include "U_Main.h"

#include "vcl/Forms.h"

int main()
{
    // Every unit's start-up code (GlobalLog's among them) has run before this line.
    Application->Initialize();
    Application->SetTitle("Tamborels V2 Setup");
    Application->CreateForm(FMain);
    Application->CreateForm(fInstalling);
    Application->Run();
    return 0;
}
