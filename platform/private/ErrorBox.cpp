#include "ErrorBox.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <cstdio>
#include <memory>

#include "KeptWindow.h"

namespace {

// The error box of failures inside handlers, kept from one failure to the next.
QPointer<QMessageBox> errorBox;

// A box with the stop icon and OK, modal for every window of the program.
QMessageBox* newErrorBox(QWidget* owner)
{
    auto* box = new QMessageBox(QMessageBox::Critical, QString(), QString(), QMessageBox::Ok, owner);
    box->setTextFormat(Qt::PlainText);
    box->setWindowModality(Qt::ApplicationModal);
    // The main window stays on top of everything; the box must not hide beneath it.
    box->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    new KeptWindow(box);
    return box;
}

void showErrorBox(QMessageBox& box, const QString& caption, const QString& text)
{
    box.setWindowTitle(caption);
    box.setText(text);
    box.exec();
}

}  // namespace

void ShowErrorBox(QWidget* owner, const QString& caption, const QString& text)
{
    // A failure while the box shows (a tick behind it) gets a box of its own on top.
    if (errorBox && errorBox->isVisible()) {
        const std::unique_ptr<QMessageBox> box(newErrorBox(owner));
        showErrorBox(*box, caption, text);
        return;
    }
    // A box made afresh each time left some memory in the toolkit.
    if (!errorBox || errorBox->parentWidget() != owner) {
        delete errorBox;
        errorBox = newErrorBox(owner);
    }
    showErrorBox(*errorBox, caption, text);
}

void DeleteErrorBox()
{
    delete errorBox;
}

void ShowApplicationErrorBox(const std::string& text)
{
    if (!QApplication::instance()) {
        std::fprintf(stderr, "%s\n", text.c_str());
        return;
    }
    QMessageBox box(QMessageBox::Critical, QStringLiteral("アプリケーション エラー"), QString::fromStdString(text),
                    QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    box.exec();
}
