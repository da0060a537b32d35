// ポルカリ: start-up and shutdown.
#include "TApplication.h"
#include "Unit1.h"

int main(int argc, char* argv[])
{
    try {
        Application->Initialize(argc, argv);
        Application->SetTitle("ポルカリ");
        Application->CreateForm(Form1);
        Application->Run();
    } catch (const Exception& e) {
        // Building the main window failed before the program could run.
        Application->ShowApplicationError(e);
        return 1;
    }
    return 0;
}
