// Stand-in for the typewriter text box of the user interface, until it is built: only what its
// owners rely on, destruction through the base. The text box replaces this header; its users then
// name TextBox.
#pragma once

class TextBoxStub {
public:
    virtual ~TextBoxStub() = default;
};
