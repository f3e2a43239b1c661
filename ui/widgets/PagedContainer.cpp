/*
 * Turns pages by moving the container's selection and keeps visibility in step with it. Buttons go
 * to the visible page first, and selection changes hide the old page and show the new one. Guards
 * surround calls that may end up deleting the container or the child.
 */
#include "ui/widgets/PagedContainer.h"

#include "ui/widgets/UIManager.h"

namespace {

constexpr Vec2 kNoDirection = {0.0f, 0.0f};

// Fixed numbers, not the current ids: remapping the shoulders leaves a paged container alone.
constexpr int kPreviousPageButton = 6;
constexpr int kNextPageButton = 7;
constexpr int kMenuPreviousPageButton = 1;
constexpr int kMenuNextPageButton = 3;

} // namespace

bool PagedContainer::turnPage(int step)
{
    return moveSelection(step, &kNoDirection);
}

bool PagedContainer::handleButton(int player, int button)
{
    WidgetGuard guard(this);
    if (Widget* page = getSelectedWidget()) {
        if (page->handleButton(player, button))
            return true;
        if (guard.doomed())
            return false;
    }
    // The press counts as handled even if no page could be turned, so it does not travel on at the
    // first or last page.
    if (button == kPreviousPageButton) {
        turnPage(-1);
        return true;
    }
    if (button == kNextPageButton) {
        turnPage(1);
        return true;
    }
    return false;
}

void PagedContainer::layoutChild(Widget* child, int, int)
{
    child->setVisible(child == getSelectedWidget());
    child->requestLayout();
}

void PagedContainer::addChild(Widget* child)
{
    if (!child)
        return;
    WidgetGuard guard(this);
    WidgetGuard childGuard(child);
    CompositeWidget::addChild(child);
    if (guard.doomed() || childGuard.doomed())
        return;
    // The child starts hidden even if it is the selected one; layoutChild shows it once the
    // container is laid out.
    child->setVisible(false);
    child->requestLayout();
}

void PagedContainer::setSelectedIndex(int index, const Vec2* from)
{
    WidgetGuard guard(this);
    if (Widget* page = getSelectedWidget())
        page->setVisible(false);
    // The old page is hidden while it is still the selected one. The page is read again
    // afterwards, so if the base keeps the old index the same page is shown again.
    CompositeWidget::setSelectedIndex(index, from);
    if (guard.doomed())
        return;
    if (Widget* page = getSelectedWidget())
        page->setVisible(true);
}

bool MenuPagedContainer::handleButton(int player, int button)
{
    WidgetGuard guard(this);
    // The shoulders' current ids skip both the visible page and the base class.
    if (button != uiButtonId(UIB_LSHOULDER) && button != uiButtonId(UIB_RSHOULDER)) {
        if (PagedContainer::handleButton(player, button))
            return true;
        if (guard.doomed())
            return false;
    }
    // Unlike the base class, this returns whether the page turned, so a press that moves nothing
    // can be handled elsewhere.
    if (button == kMenuPreviousPageButton)
        return turnPage(-1);
    if (button == kMenuNextPageButton)
        return turnPage(1);
    return false;
}
