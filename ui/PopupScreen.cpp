/*
 * Defines the shared open state, which starts closed, and its reset.
 */
#include "ui/PopupScreen.h"

u8 PopupScreen::open = 0;
u32 PopupScreen::openWord = 0;

void PopupScreen::markClosed()
{
    open = 0;
    openWord = 0;
}

void PopupScreen::draw() {}
