// The error boxes: a stop icon and OK, above the window that stays on top of everything.
#pragma once

#include <QString>
#include <string>

class QWidget;

// The box of a failure inside a handler, modal for every window of the program and owned by
// owner. One box serves every failure; a failure while it shows gets a box of its own on top.
void ShowErrorBox(QWidget* owner, const QString& caption, const QString& text);
// Lets the kept box go, before the toolkit it lives in.
void DeleteErrorBox();

// The box of a failure outside any handler, captioned "アプリケーション エラー"; without a
// toolkit the text goes to standard error instead.
void ShowApplicationErrorBox(const std::string& text);
