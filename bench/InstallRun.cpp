// bench_install: one whole installation on the headless driver, every box answered OK, as the program would run it.
#include "U_Installing.h"
#include "U_Main.h"

#include "vcl/drivers/headless/HeadlessDriver.h"

#include <cstdio>
#include <string>

namespace {

// The application and its two windows as main() makes them; the form pointers cleared before the
// session's application takes the forms with it.
class Windows {
public:
    Windows()
    {
        Application->SetTitle("Tamborels V2 Setup");
        Application->CreateForm(FMain);
        Application->CreateForm(fInstalling);
    }
    ~Windows()
    {
        FMain = nullptr;
        fInstalling = nullptr;
    }
    Windows(const Windows&) = delete;
    Windows& operator=(const Windows&) = delete;

    vcl::headless::HeadlessDriver& Driver() { return session_.Driver(); }

private:
    vcl::headless::Session session_;
};

}  // namespace

// bench_install <program file>: the Windows path of the program in its setup folder
// ("S:\tamborels-setup" with TAMBORELS_DRIVE_S set); the target is found on D: as the window finds it.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: bench_install <Windows path of the program file>\n");
        return 2;
    }
    Windows windows;
    windows.Driver().SetProgramFileName(argv[1]);
    for (int i = 0; i < 12; ++i) windows.Driver().Answer(vcl::headless::BoxAnswer::Press(mrOk));
    FMain->Show();
    FMain->bNext->Click();

    const auto& boxes = windows.Driver().Boxes();
    if (boxes.empty() || boxes.back().Text != "Installation finished!") {
        for (const auto& box : boxes) std::fprintf(stderr, "box: %s\n", box.Text.c_str());
        std::fprintf(stderr, "bench_install: the installation did not finish\n");
        return 1;
    }
    return 0;
}
