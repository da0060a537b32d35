#include "TPopupMenu.h"

#include <QMenu>

#include "private/KeptWindow.h"

TPopupMenu::TPopupMenu(TComponent* AOwner) : TComponent(AOwner), menu_(new QMenu)
{
    // The one menu keeps its window from one opening to the next.
    new KeptWindow(menu_);
}

TPopupMenu::~TPopupMenu()
{
    delete menu_;
}

void TPopupMenu::Add(TMenuItem* item)
{
    items_.push_back(item);
    menu_->addAction(item->Action());
}

void TPopupMenu::Popup(int x, int y)
{
    menu_->popup(QPoint(x, y));
}
