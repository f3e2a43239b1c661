// Paged containers show one child at a time, the selected one, like the pages of a book; pad
// buttons turn the pages by moving the selection, after the visible page has had the button.
// PagedContainer (type "pagedcontainer") turns on the shoulder buttons' default ids 6 and 7;
// MenuPagedContainer (type "menupagedcontainer") on ids 1 (back) and 3 (forward) and leaves the
// shoulder buttons alone. Scripts see both as "CompositeWidget".
#pragma once

#include "ui/widgets/ContainerWidget.h"

class PagedContainer : public CompositeWidget {
public:
    explicit PagedContainer(UIManager* owner) : CompositeWidget(owner) {}
    ~PagedContainer() override = default;

    bool handleButton(int player, int button) override;
    void layoutChild(Widget* child, int index, int context) override; // only the page shows
    void addChild(Widget* child) override;                            // hidden until laid out
    void setSelectedIndex(int index, const Vec2* from) override;      // swaps the visible page

    // Back (-1) or forward (+1) to the next enabled page; false when the selection stays.
    bool turnPage(int step);
};

class MenuPagedContainer : public PagedContainer {
public:
    explicit MenuPagedContainer(UIManager* owner) : PagedContainer(owner) {}
    ~MenuPagedContainer() override = default;

    bool handleButton(int player, int button) override;
};
