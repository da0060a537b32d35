// The application object: the program's title (which the desktop shows for the running
// program, apart from any window's caption), its forms, the message loop, and the error boxes.
#pragma once

#include <memory>

#include "Classes.h"
#include "FormReader.h"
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

    // Makes a form of class T owned by the application, hands it the title as its icon name
    // and builds it from its definition; the first form gives the application its icon and,
    // once built, is the main form. Reference is set before the form is built, so handlers can
    // use it.
    template <class T>
    void CreateForm(T*& reference)
    {
        T* form = new T(this);
        reference = form;
        building_ = form;
        try {
            form->SetIconName(title_);
            ReadForm(*form);
            takeIcon(*form);
            form->DoCreate();
        } catch (...) {
            building_ = nullptr;
            reference = nullptr;
            delete form;
            throw;
        }
        building_ = nullptr;
    }

    // The first form the application owns, once it is built.
    TForm* MainForm() const;
    // Shows the main form and runs the message loop until it is closed.
    void Run();

    // The error box for a failure inside a handler: the message and "。", a stop icon and OK,
    // modal for every window of the program, captioned with the title.
    void ShowException(const Exception& e);
    // The error box for a failure outside any handler, before the program can run.
    void ShowApplicationError(const Exception& e);

private:
    void takeIcon(const TForm& form);
    void shutdown();

    String title_;
    TForm* building_ = nullptr;  // the form that CreateForm is building, not yet the main form
    std::unique_ptr<class QApplication> qt_;
};

extern TApplication* Application;

// The text of the application error box: failure class, module, code address and message.
String ApplicationErrorText(const Exception& e);
