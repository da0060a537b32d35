#include "TPopupMenu.h"

#include <QMenu>

#include "private/KeptWindow.h"

TPopupMenu::TPopupMenu(TComponent* AOwner) : TComponent(AOwner) {}

TPopupMenu::~TPopupMenu()
{
    delete menu_;
}

void TPopupMenu::Add(TMenuItem* item)
{
    items_.push_back(item);
    if (menu_)
        menu_->addAction(item->Action());
}

QMenu* TPopupMenu::Menu()
{
    if (!menu_) {
        menu_ = new QMenu;
        // The one menu keeps its window from one opening to the next.
        new KeptWindow(menu_);
        for (TMenuItem* item : items_)
            menu_->addAction(item->Action());
    }
    return menu_;
}

void TPopupMenu::Popup(int x, int y)
{
    Menu()->popup(QPoint(x, y));
}
