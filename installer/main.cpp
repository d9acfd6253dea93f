// The setup program's entry: the application, titled, with its two windows, then the setup its switches ask for.
#include "SetupEntry.h"
#include "U_Installing.h"
#include "U_Main.h"

#include "vcl/Forms.h"
#include "vcl/ProgramStart.h"

int main()
{
    // Every unit's start-up code (GlobalLog's among them) has run before this line.
    Application->Initialize();
    Application->SetTitle("Tamborels V2 Setup");
    Application->CreateForm(FMain);
    Application->CreateForm(fInstalling);
    return RunSetup(vcl::ProgramArguments());
}
