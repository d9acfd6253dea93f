// The setup's two windows as the entry creates them, on a fresh headless application for each test.
#pragma once

#include "SetupReport.h"
#include "U_Installing.h"
#include "U_Main.h"

#include "vcl/drivers/headless/HeadlessDriver.h"

namespace installer_testing {

// Title, FMain, then fInstalling, as main() does; both windows go with the fixture.
class SetupWindows {
public:
    SetupWindows()
    {
        // An attended start with no log, whatever the test before made of the report.
        Report.Begin(false, nullptr);
        Application->SetTitle("Tamborels V2 Setup");
        Application->CreateForm(FMain);
        Application->CreateForm(fInstalling);
    }
    ~SetupWindows()
    {
        FMain = nullptr;
        fInstalling = nullptr;
    }
    SetupWindows(const SetupWindows&) = delete;
    SetupWindows& operator=(const SetupWindows&) = delete;

    vcl::headless::HeadlessDriver& Driver() { return session_.Driver(); }
    TApplication& App() { return session_.App(); }
    void Idle(std::int64_t milliseconds) { session_.Idle(milliseconds); }

private:
    // Declared first: the forms die with the session's application, before the pointers are cleared.
    vcl::headless::Session session_;
};

}  // namespace installer_testing
