// The text block (type "textblock"): one UTF-8 text word-wrapped to the width it has, each wrapped
// line a child widget, stacked from the top by the vertical list it is. With embedded codes
// registered, a token from '<' to the next '>' becomes a widget that a script function builds (an
// icon inside a sentence), and each line is then a horizontal list of text pieces and such
// widgets. A block can keep its line widgets in a cache and reuse them at the next layout.
#pragma once

#include "core/String.h"
#include "ui/widgets/StackingContainer.h"

#include <memory>
#include <string>
#include <vector>

struct Font;
class TextWidget;

// Appends to a token's runs stop at 254 bytes; the cursor still moves over what is dropped.
constexpr int kTokenRunCapacity = 256;

struct EmbeddedCode {
    using Creator = Widget* (*)(Widget* line, const char* code);

    std::string code;     // the token to match, brackets included
    std::string callback; // a global script function's name
    Creator creator;      // native maker; codes registered from script have none
};

// The reusable line widgets of a block: in use while they are the block's (or a line's)
// children, owned by the cache while available.
class WidgetCache {
public:
    enum Kind : s32 { TEXT_WIDGET = 0, LINE_CONTAINER = 1 };
    struct Entry {
        Widget* widget;
        u8 available;
        s32 kind;
    };

    TextWidget* takeTextWidget(UIManager* owner);
    Widget* takeLineContainer(UIManager* owner);
    Entry* find(const Widget* w); // null when the cache holds no entry for it
    // Deletes the available widgets and forgets every entry (those in use belong to the tree).
    void clear();

    std::vector<std::unique_ptr<Entry>> entries;

private:
    Entry* takeAvailable(s32 kind);
};

// What the tokenizer gives: the token's text and whether it ended at a newline.
struct TextToken {
    FixedString<kTokenRunCapacity> text;
    bool newline = false;
};

class ZUvoTextBlock : public VerticalContainer {
public:
    explicit ZUvoTextBlock(UIManager* owner);
    // The template, the codes, the available cached widgets; the container then deletes the lines.
    ~ZUvoTextBlock() override;

    void setProperty(const char* name, lua_State* L) override;
    // Lays the text out again when it changed (or a 4:3 resize asks) and the parent has a width,
    // then stacks the lines.
    void requestLayout() override;

    void setText(const char* value);
    // The line spacing follows the font: (lineSpacingMetric + lineGap) x s / 1024 + 0.01.
    void setScale(f32 s);
    // A font not loaded gives the default font; it takes effect at the next layout.
    void setFont(const char* name);
    void addEmbeddedCode(const char* code, const char* callback, EmbeddedCode::Creator creator);
    void setCacheWidgets(bool on);

    // The next token from cursor for a line with room R (plane units), with font and scale s; n
    // widgets are on the line already (a word that does not fit then waits for the next line) and
    // codes makes '<' .. '>' a token of its own. A '<' that no '>' follows is plain text.
    static TextToken nextToken(f32 room, const char* text, f32 s, int& cursor, const Font* font, int n,
                               bool codes);

    LuaRef textProperties;                    // applied to the template at each layout
    std::unique_ptr<TextWidget> templateText; // the style every line's text copies
    std::string text;
    WidgetColour color = {0.0f, 0.0f, 0.4f, 1.0f};
    f32 scale = 1.0f;
    u8 textDirty = 0;
    f32 hpadding = 0.0f; // between the widgets of a line, with codes only
    const Font* font;    // not owned: a resource
    u8 codeOpen = '<';
    std::vector<std::unique_ptr<EmbeddedCode>> embeddedCodes;
    std::unique_ptr<WidgetCache> widgetCache; // null while caching is off

private:
    void prepareTemplate();
    void recycleChildren(ContainerWidget* container);
    // Each returns false when a code callback deleted the block meanwhile.
    bool layoutPlain();
    bool layoutWithCodes();
    TextWidget* takeTextWidget();
    // The code widget of a token, or null: the token then shows as text.
    Widget* findCodeWidget(const char* token, Widget* line);
    // A taken widget that ends up unused goes back to the cache, or is deleted without one.
    void giveBack(Widget* w);
};

// "textblock" in the child registry.
void registerTextBlockWidgetTypes();
