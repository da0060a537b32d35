// A menu that opens at a point of the screen, with its top-left corner there.
#pragma once

#include <vector>

#include "Classes.h"
#include "TMenuItem.h"

class QMenu;

class TPopupMenu : public TComponent {
public:
    explicit TPopupMenu(TComponent* AOwner);
    ~TPopupMenu() override;
    const char* ClassName() const override { return "TPopupMenu"; }

    void Add(TMenuItem* item);
    const std::vector<TMenuItem*>& Items() const { return items_; }
    void Popup(int x, int y);

    // The menu's widget, made when first needed: a menu never opened costs nothing.
    QMenu* Menu();

private:
    std::vector<TMenuItem*> items_;
    QMenu* menu_ = nullptr;
};
