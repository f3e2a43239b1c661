// Stand-in for the typewriter text box of the user interface, until it is built: only what its
// owners rely on, destruction through the base. Its owners name TextBox already; the text box
// replaces this header.
#pragma once

class TextBox {
public:
    virtual ~TextBox() = default;
};

using TextBoxStub = TextBox;
