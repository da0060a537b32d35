// The application object: the program's title (which the desktop shows for the running
// program, apart from any window's caption), its forms, the message loop, and the error boxes.
#pragma once

#include <memory>
#include <vector>

#include "Classes.h"
#include "TForm.h"

class TApplication : public TComponent {
public:
    // The one application object installs its error box as the sink of failures in handlers.
    TApplication();
    ~TApplication() override;
    const char* ClassName() const override { return "TApplication"; }

    // Starts the toolkit and reads the regional settings, once.
    void Initialize(int argc, char* argv[]);

    const String& Title() const { return title_; }
    void SetTitle(const String& title);

    // Makes a form of class T, builds it from its definition and, for the first form, makes
    // it the main window. Reference is set before the form is built, so handlers can use it.
    template <class T>
    void CreateForm(T*& reference)
    {
        T* form = new T(this);
        reference = form;
        try {
            form->Create();
        } catch (...) {
            reference = nullptr;
            delete form;
            throw;
        }
        if (!mainForm_)
            mainForm_ = form;
    }

    TForm* MainForm() const { return mainForm_; }
    // Shows the main form and runs the message loop until it is closed.
    void Run();

    // The error box for a failure inside a handler: the message and "。", a stop icon and OK,
    // modal for every window of the program, captioned with the title.
    void ShowException(const Exception& e);
    // The error box for a failure outside any handler, before the program can run.
    void ShowApplicationError(const Exception& e);

    void AddForm(TForm* form) { forms_.push_back(form); }
    void RemoveForm(TForm* form);

private:
    void shutdown();

    String title_;
    TForm* mainForm_ = nullptr;
    std::vector<TForm*> forms_;
    std::unique_ptr<class QApplication> qt_;
};

extern TApplication* Application;

// The text of the application error box: failure class, module, code address and message.
String ApplicationErrorText(const Exception& e);
