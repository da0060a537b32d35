#include "TPopupMenu.h"

#include <QMenu>

TPopupMenu::TPopupMenu(TComponent* AOwner) : TComponent(AOwner), menu_(new QMenu) {}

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
