// The widget XML builder: every element name, required attributes, the common attributes and
// children, localization and the screen-relative transform.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <pugixml.hpp>

#include "engine/gui/button.h"
#include "engine/gui/checkbox.h"
#include "engine/gui/gui.h"
#include "engine/gui/gui_builder.h"
#include "engine/gui/image.h"
#include "engine/gui/label.h"
#include "engine/gui/line_box.h"
#include "engine/gui/list_box.h"
#include "engine/gui/page_number.h"
#include "engine/gui/panel.h"
#include "engine/gui/progress_bar.h"
#include "engine/gui/slider.h"
#include "engine/platform/localization.h"
#include "gui/gui_test_support.h"

namespace {

using KES::KC_GUI_OBJECT;

// Builds widgets from XML text and keeps both the parsed documents and the widgets until the test
// ends. Tests get plain pointers from Build and must not delete them.
class GuiBuilderTest : public kes_test::WidgetTest {
protected:
    // A widget from one element; the document stays alive for the test.
    KC_GUI_OBJECT* Build(const std::string& xml) {
        docs.emplace_back(std::make_unique<pugi::xml_document>());
        // A parse error is reported with the XML text, but the build still goes on, so a bad test
        // string shows up here first.
        EXPECT_TRUE(docs.back()->load_string(xml.c_str())) << xml;
        KC_GUI_OBJECT* widget = KES::CreateGuiObject(docs.back()->first_child());
        // A null result is returned but not stored, which lets tests assert that a build was
        // refused.
        if (widget) built.emplace_back(widget);
        return widget;
    }
    // The documents are declared before the widgets because members are destroyed in reverse
    // order: the widgets go first, while their documents still exist.
    std::vector<std::unique_ptr<pugi::xml_document>> docs;
    std::vector<std::unique_ptr<KC_GUI_OBJECT>> built;
};

// One row of the element table: the XML name, the attributes without which the build must give
// null, the expected kind number and a check of the class.
struct ElementCase {
    const char* name;
    std::vector<const char*> required;
    int kind;
    bool (*isClass)(KC_GUI_OBJECT*);
};

// Wraps the dynamic_cast in a plain function, so that checks for different classes share one
// pointer type and fit in the same table column.
template <class T>
bool Is(KC_GUI_OBJECT* w) {
    return dynamic_cast<T*>(w) != nullptr;
}

// The kind number alone does not identify a class: SIMPLESLIDER and PAGE_NUMBER both have 0. That
// is why each row carries a class check too. A new element name needs a row here to be covered by
// the loop below.
const ElementCase ELEMENTS[] = {
    {"WLABEL", {"ID", "FONT_TEXTURE", "FONT"}, 13, &Is<KES::KC_GUI_WLABEL>},
    {"IMAGE", {}, 9, &Is<KES::KC_GUI_IMAGE>},
    {"BUTTON5", {"ID", "TEXTURE"}, 1, &Is<KES::KC_GUI_BUTTON5>},
    {"PANEL", {"ID", "TEXTURE"}, 7, &Is<KES::KC_GUI_PANEL>},
    {"PANEL9", {"ID"}, 15, &Is<KES::KC_GUI_PANEL9>},
    {"CHECKBOX", {"ID", "TEXTURE"}, 2, &Is<KES::KC_GUI_CHECKBOX5>},
    {"CHECKBOX_IOS", {"ID", "TX_PANEL", "TX_BTN"}, 16, &Is<KES::KC_GUI_CHECKBOX_IOS>},
    {"LINEBOX", {"ID", "TEXTURE", "FONT", "FONT_TEXTURE"}, 4, &Is<KES::KC_GUI_LINEBOX>},
    {"LISTBOX",
     {"ID", "LIST_TEXTURE", "PANEL_TEXTURE", "SLIDER12_TEXTURE", "FONT", "FONT_TEXTURE"},
     14,
     &Is<KES::KC_GUI_LISTBOX>},
    {"PROGRESS_BAR", {"ID"}, 5, &Is<KES::KC_GUI_PROGRESS_BAR>},
    {"SLIDER13", {"ID", "TEXTURE", "START", "END"}, 11, &Is<KES::KC_GUI_SLIDER13>},
    {"SIMPLESLIDER", {"PROGRESS", "RUNNER", "ID"}, 0, &Is<KES::KC_GUI_SIMPLE_SLIDER>},
    {"PAGE_NUMBER", {"ID"}, 0, &Is<KES::KCGUI_PageNumber>},
};

// Writes a childless element with the listed attributes except the one named by skip; null skips
// nothing. For example, PANEL with ID and TEXTURE, skipping TEXTURE, gives <PANEL ID="31"/>.
std::string Element(const char* name, const std::vector<const char*>& attributes, const char* skip) {
    std::string xml = std::string("<") + name;
    for (const char* a : attributes) {
        // The comparison goes through std::string because comparing two const char pointers would
        // compare addresses, not text.
        if (skip && std::string(a) == skip) continue;
        // ID gets a number that the test reads back, START and END get two coordinates each, and
        // the other attributes share one dummy texture name. START and END differ, so the slider
        // has a length.
        const std::string value = std::string(a) == "ID" ? "31"
                                  : (std::string(a) == "START" || std::string(a) == "END")
                                      ? (std::string(a) == "START" ? "0 0" : "100 0")
                                      : "g x.png";
        xml += std::string(" ") + a + "=\"" + value + "\"";
    }
    return xml + "/>";
}

TEST_F(GuiBuilderTest, EveryElementNameBuildsItsWidgetOnlyWithItsRequiredAttributes) {
    for (const ElementCase& c : ELEMENTS) {
        KC_GUI_OBJECT* w = Build(Element(c.name, c.required, nullptr));
        // This must be an ASSERT, since the next checks dereference the widget.
        ASSERT_NE(w, nullptr) << c.name;
        EXPECT_EQ(w->kind, c.kind) << c.name;
        EXPECT_TRUE(c.isClass(w)) << c.name;
        // IMAGE requires nothing, so its generated element has no ID and 31 can't be expected from
        // it; its default of 0 is checked after the loop.
        if (!c.required.empty()) {
            EXPECT_EQ(w->event.id, 31) << c.name;
        }
        // Leaves out one required attribute at a time, so each is shown to be needed by itself.
        // LISTBOX, for example, is refused six times here.
        for (const char* missing : c.required)
            EXPECT_EQ(Build(Element(c.name, c.required, missing)), nullptr)
                << c.name << " without " << missing;
    }
    EXPECT_EQ(Build("<button5 ID=\"1\" TEXTURE=\"t\"/>"), nullptr);  // names are case-sensitive
    EXPECT_EQ(Build("<LABEL ID=\"1\"/>"), nullptr);
    EXPECT_EQ(Build("<IMAGE/>")->event.id, 0);
    // Only the leading digits of an ID count; trailing letters don't make the element fail.
    EXPECT_EQ(Build("<IMAGE ID=\"12abc\"/>")->event.id, 12);
}

TEST_F(GuiBuilderTest, LoadChildrenSkipsBadElementsAndAttachesTheRest) {
    pugi::xml_document doc;
    // Three of the five nodes must be dropped: BUTTON5 lacks its TEXTURE, UNKNOWN is no element
    // name, and the note is an XML comment. That leaves ids 4 and 5, in document order.
    doc.load_string(
        "<GUI><BUTTON5 ID=\"3\"/><IMAGE ID=\"4\"/><UNKNOWN/><!-- note --><PANEL ID=\"5\" "
        "TEXTURE=\"x\"/></GUI>");
    KES::KC_GUI gui;
    int marker = 0;
    // The context is set before loading because the children receive the root's pointer while they
    // are attached.
    gui.root->context = &marker;
    gui.LoadChildren(doc.child("GUI"));
    ASSERT_EQ(gui.root->children.size(), 2u);
    EXPECT_EQ(gui.root->children[0]->event.id, 4);
    EXPECT_EQ(gui.root->children[1]->event.id, 5);
    EXPECT_EQ(gui.root->children[1]->parent, gui.root);
    EXPECT_EQ(gui.root->children[1]->transform->parent, gui.root->transform);
    EXPECT_EQ(gui.root->children[1]->context, &marker);
    // The test makes no Rebuild call of its own, so LoadChildren has to leave the draw lists
    // filled. Both children sit directly below the root and therefore share list 0.
    ASSERT_FALSE(gui.drawLists.empty());
    EXPECT_EQ(gui.drawLists[0].size(), 2u);
}

TEST_F(GuiBuilderTest, ContextNestsToAnyDepthWithTheTransformChain) {
    // Three levels are nested through CONTEXT. The second BUTTON5, with id 4, has no TEXTURE and
    // is dropped without harming its sibling or its parent, so the top panel ends with one child.
    KC_GUI_OBJECT* top = Build(
        "<PANEL ID=\"1\" TEXTURE=\"t\"><CONTEXT><PANEL9 ID=\"2\"><CONTEXT><BUTTON5 ID=\"3\" TEXTURE=\"b\"/>"
        "</CONTEXT></PANEL9><BUTTON5 ID=\"4\"/></CONTEXT></PANEL>");
    ASSERT_NE(top, nullptr);
    ASSERT_EQ(top->children.size(), 1u);
    KC_GUI_OBJECT* middle = top->children[0];
    ASSERT_EQ(middle->children.size(), 1u);
    KC_GUI_OBJECT* leaf = middle->children[0];
    EXPECT_EQ(leaf->event.id, 3);
    EXPECT_EQ(leaf->parent, middle);
    EXPECT_EQ(leaf->transform->parent, middle->transform);
    EXPECT_EQ(middle->transform->parent, top->transform);
    // The search starts at the top panel and must go down two levels to find the leaf.
    EXPECT_EQ(top->FindById(3), leaf);
}

TEST_F(GuiBuilderTest, PositionAfterTransformReplacesXAndYAndZeroesZ) {
    // POSITION stands before TRANSFORM in the text and still wins, so the order of the elements in
    // the file doesn't matter here. The position 100 100 5 becomes 30 40 0, while the rotation
    // (ninth number) and the scale (tenth to twelfth) stay as TRANSFORM gave them.
    KC_GUI_OBJECT* w = Build(
        "<PANEL ID=\"1\" TEXTURE=\"t\"><POSITION>30 40</POSITION>"
        "<TRANSFORM>100 100 5 1 2 0 0 0 0.5 2 2 1</TRANSFORM></PANEL>");
    EXPECT_EQ(w->transform->position.x, 30.0f);
    EXPECT_EQ(w->transform->position.y, 40.0f);
    EXPECT_EQ(w->transform->position.z, 0.0f);
    EXPECT_EQ(w->transform->scale.x, 2.0f);
    EXPECT_EQ(w->transform->rotation.z, 0.5f);
    // A TRANSFORM with 3 of its 12 numbers is ignored as a whole: x stays 0 instead of becoming 1,
    // and the scale keeps its default of 1.
    KC_GUI_OBJECT* shortText = Build("<PANEL ID=\"1\" TEXTURE=\"t\"><TRANSFORM>1 2 3</TRANSFORM></PANEL>");
    EXPECT_EQ(shortText->transform->position.x, 0.0f);
    EXPECT_EQ(shortText->transform->scale.x, 1.0f);
}

TEST_F(GuiBuilderTest, CommonFlagsAndSize) {
    auto* button = static_cast<KES::KC_GUI_BUTTON5*>(Build("<BUTTON5 ID=\"1\" TEXTURE=\"t\" ENABLE=\"0\"/>"));
    EXPECT_EQ(button->enabled, 0);
    // The button has a state besides the enabled flag, and the two must agree from the moment it
    // is built.
    EXPECT_EQ(button->state, KES::KC_GUI_BUTTON5::DISABLED);
    // The flag on the panel must also reach children built from its CONTEXT, although the IMAGE
    // says nothing about visibility itself.
    KC_GUI_OBJECT* hidden =
        Build("<PANEL ID=\"1\" TEXTURE=\"t\" VISIBLE=\"false\"><CONTEXT><IMAGE ID=\"2\"/></CONTEXT></PANEL>");
    EXPECT_EQ(hidden->visible, 0);
    EXPECT_EQ(hidden->children[0]->visible, 0);
    KC_GUI_OBJECT* disabled = Build(
        "<PANEL ID=\"1\" TEXTURE=\"t\" ENABLE=\"0\"><CONTEXT><BUTTON5 ID=\"2\" "
        "TEXTURE=\"b\"/></CONTEXT></PANEL>");
    EXPECT_EQ(disabled->children[0]->enabled, 0);
    // The child is disabled through its parent, and its button state has to follow just as if it
    // carried ENABLE="0" itself.
    EXPECT_EQ(static_cast<KES::KC_GUI_BUTTON5*>(disabled->children[0])->state, KES::KC_GUI_BUTTON5::DISABLED);
    // Flag text is not limited to 0 and 1: "Yes" counts as true. An attribute that is present but
    // empty counts as false, not as missing.
    auto* yes = Build("<PANEL ID=\"1\" TEXTURE=\"t\" ENABLE=\"Yes\" VISIBLE=\"\"/>");
    EXPECT_EQ(yes->enabled, 1);
    EXPECT_EQ(yes->visible, 0);
    auto* panel =
        static_cast<KES::KC_GUI_PANEL*>(Build("<PANEL ID=\"1\" TEXTURE=\"t\"><SIZE>64 32</SIZE></PANEL>"));
    EXPECT_EQ(panel->width, 64.0f);
    EXPECT_EQ(panel->height, 32.0f);
    // SIZE needs both numbers; with one alone the width stays 0 instead of becoming 64.
    auto* oneNumber =
        static_cast<KES::KC_GUI_PANEL*>(Build("<PANEL ID=\"1\" TEXTURE=\"t\"><SIZE>64</SIZE></PANEL>"));
    EXPECT_EQ(oneNumber->width, 0.0f);
}

TEST_F(GuiBuilderTest, PanelsDefaultMovabilityAndGrabScripts) {
    // The last GRAB script with text wins. "first" is replaced by "second", the empty one between
    // them is skipped, and DROP is a different event that must not end up in the grab callback.
    auto* panel = static_cast<KES::KC_GUI_PANEL*>(
        Build("<PANEL ID=\"1\" TEXTURE=\"t\"><SCRIPTS><S EVENT=\"GRAB\">first</S><S EVENT=\"GRAB\"></S>"
              "<S EVENT=\"DROP\">other</S><S EVENT=\"GRAB\">second</S></SCRIPTS></PANEL>"));
    EXPECT_EQ(panel->movable, 1);
    ASSERT_NE(panel->grabCallback, nullptr);
    EXPECT_EQ(panel->grabCallback->name, "second");
    // The builder stores the script's name and the panel as its argument. The function pointer is
    // still null at this point, so code that runs the callback can't rely on it right after the
    // build.
    EXPECT_EQ(panel->grabCallback->argument, panel);
    EXPECT_EQ(panel->grabCallback->function, nullptr);
    auto* fixed = static_cast<KES::KC_GUI_PANEL*>(Build("<PANEL ID=\"1\" TEXTURE=\"t\" MOVABLE=\"0\"/>"));
    EXPECT_EQ(fixed->movable, 0);
    // PANEL9 is fixed unless MOVABLE says otherwise, the opposite of PANEL. TX_2_2 names the
    // middle of a three by three grid counted from 1, so it lands at index (2 - 1) * 3 + (2 - 1) =
    // 4.
    auto* nine = static_cast<KES::KC_GUI_PANEL9*>(Build("<PANEL9 ID=\"1\" TX_2_2=\"g c.png\"/>"));
    EXPECT_EQ(nine->movable, 0);
    EXPECT_EQ(nine->textureNames[4], "g c.png");
    EXPECT_EQ(nine->textureNames[0], "");
    auto* movable = static_cast<KES::KC_GUI_PANEL9*>(Build("<PANEL9 ID=\"1\" MOVABLE=\"true\"/>"));
    EXPECT_EQ(movable->movable, 1);
}

TEST_F(GuiBuilderTest, Slider13DefaultsAndValues) {
    auto* s = static_cast<KES::KC_GUI_SLIDER13*>(
        Build("<SLIDER13 ID=\"1\" TEXTURE=\"t\" START=\"0 0\" END=\"300 0\"/>"));
    // The width of the hit shape carries the slider's radius: 20 by default, and 8 once RADIUS="8"
    // is given below.
    EXPECT_EQ(s->hitShapes[0]->width, 20.0f);
    EXPECT_EQ(s->buttonDistance, 1.5f);
    EXPECT_EQ(s->minimum, 0.0f);
    EXPECT_EQ(s->maximum, 100.0f);
    EXPECT_EQ(s->step, 5.0f);
    EXPECT_EQ(s->value, 0.0f);
    // Without a SCRIPTS element there is no callback object at all, so users of valueChanged have
    // to test it for null.
    EXPECT_EQ(s->valueChanged, nullptr);
    // VALUE is taken as written: 15.5 is not on the steps 10, 12, 14, 16 and is still not rounded
    // to one of them.
    auto* t = static_cast<KES::KC_GUI_SLIDER13*>(Build(
        "<SLIDER13 ID=\"1\" TEXTURE=\"t\" START=\"0 0\" END=\"300 0\" RADIUS=\"8\" BTN_DISTANCE=\"2\" "
        "MIN=\"10\" MAX=\"20\" STEP=\"2\" VALUE=\"15.5\"><SCRIPTS><S EVENT=\"VALUE_CHANGED\"/></SCRIPTS>"
        "</SLIDER13>"));
    EXPECT_EQ(t->hitShapes[2]->width, 8.0f);
    EXPECT_EQ(t->buttonDistance, 2.0f);
    EXPECT_EQ(t->minimum, 10.0f);
    EXPECT_EQ(t->maximum, 20.0f);
    EXPECT_EQ(t->step, 2.0f);
    EXPECT_EQ(t->value, 15.5f);
    ASSERT_NE(t->valueChanged, nullptr);  // an empty text is taken here
    EXPECT_EQ(t->valueChanged->argument, t);
}

TEST_F(GuiBuilderTest, LabelAttributes) {
    // The text arrives as UTF-8 and is stored as wide characters, with the doubled percent sign
    // kept as it is. HOT_SPOT is given as a number here, while the IMAGE test uses a name.
    // FONT_COLOR is eight hex digits with alpha first.
    auto* label = static_cast<KES::KC_GUI_WLABEL*>(Build(
        "<WLABEL ID=\"2\" FONT=\"g f.xml\" FONT_TEXTURE=\"g f.png\" TEXT=\"Привет 100%%\" LINE_HEIGHT=\"30\" "
        "HOT_SPOT=\"7\" FONT_COLOR=\"FF112233\"/>"));
    EXPECT_EQ(label->text, L"Привет 100%%");
    EXPECT_EQ(label->fontName, "g f.xml");
    EXPECT_EQ(label->fontTextureName, "g f.png");
    EXPECT_EQ(label->lineHeightOverride, 30u);
    EXPECT_EQ(label->font.hotSpot, KES::HS_MD);
    EXPECT_EQ(label->font.color.ToU32(), 0xFF112233u);
    // With only the required attributes the label is empty, uses HS_MID and is opaque white.
    auto* plain = static_cast<KES::KC_GUI_WLABEL*>(Build("<WLABEL ID=\"2\" FONT=\"f\" FONT_TEXTURE=\"t\"/>"));
    EXPECT_EQ(plain->text, L"");
    EXPECT_EQ(plain->font.hotSpot, KES::HS_MID);
    EXPECT_EQ(plain->font.color.ToU32(), 0xFFFFFFFFu);
}

TEST_F(GuiBuilderTest, OtherElementsReadTheirAttributes) {
    auto* toggle =
        static_cast<KES::KC_GUI_CHECKBOX_IOS*>(Build("<CHECKBOX_IOS ID=\"1\" TX_PANEL=\"p\" TX_BTN=\"b\"/>"));
    EXPECT_EQ(toggle->trackTextureName, "p");
    EXPECT_EQ(toggle->knobTextureName, "b");
    auto* simple = static_cast<KES::KC_GUI_SIMPLE_SLIDER*>(
        Build("<SIMPLESLIDER ID=\"1\" PROGRESS=\"p\" RUNNER=\"r\"/>"));
    EXPECT_EQ(simple->trackTextureName, "p");
    EXPECT_EQ(simple->runnerTextureName, "r");
    auto* bar =
        static_cast<KES::KC_GUI_PROGRESS_BAR*>(Build("<PROGRESS_BAR ID=\"8\" TEXTURE=\"g bar.png\"/>"));
    EXPECT_EQ(bar->event.id, 8);
    EXPECT_EQ(bar->background.textureName, "g bar.png");
    // The next button comes from the second entry of BUTTONS, so the order of the entries decides
    // which button gets which texture.
    auto* pager = static_cast<KES::KCGUI_PageNumber*>(
        Build("<PAGE_NUMBER ID=\"9\" FILE=\"g dot.png\" DRAW_PAGINATION=\"0\"><POSITION>512 700</POSITION>"
              "<BUTTONS><A TEXTURE=\"a\" ID=\"1\"/><B TEXTURE=\"b\" ID=\"2\"/></BUTTONS></PAGE_NUMBER>"));
    EXPECT_EQ(pager->state->drawDots, 0);
    EXPECT_EQ(pager->state->nextButton->textureName, "b");
    EXPECT_EQ(pager->transform->position.x, 512.0f);
    auto* image =
        static_cast<KES::KC_GUI_IMAGE*>(Build("<IMAGE ID=\"3\" TEXTURE=\"g pic.png\" HOT_SPOT=\"HS_DR\"/>"));
    EXPECT_EQ(image->animation->textureName, "g pic.png");
    EXPECT_EQ(image->animation->hotSpot, KES::HS_DR);
    // The animation points to the widget's own transform rather than to a copy, so moving the
    // widget moves its picture.
    EXPECT_EQ(image->animation->transform, image->transform);
}

TEST_F(GuiBuilderTest, LineBoxLimitsColourAndArea) {
    auto* box = static_cast<KES::KC_GUI_LINEBOX*>(
        Build("<LINEBOX ID=\"1\" TEXTURE=\"bg\" FONT=\"g f.xml\" FONT_TEXTURE=\"g f.png\" MAXLEN=\"0\" "
              "MAXLENPIX=\"0\" CARRY_BLINK_TIME=\"0.25\" FONT_COLOR=\"255 16 32 48\" ALIGNMENT=\"right\">"
              "<INPUT_AREA>10 2 6 4</INPUT_AREA></LINEBOX>"));
    EXPECT_EQ(box->backgroundTextureName, "bg");
    EXPECT_EQ(box->fontXmlName, "g f.xml");
    EXPECT_EQ(box->fontTextureName, "g f.png");
    // Zero stands for no limit. MAXLEN="0" becomes the largest unsigned 32-bit value and
    // MAXLENPIX="0" the largest signed one, so later comparisons need no special case for zero.
    EXPECT_EQ(box->maxLength, 4294967295u);
    EXPECT_EQ(box->maxWidth, 2147483647);
    EXPECT_EQ(box->blinkPeriod, 0.25f);
    EXPECT_EQ(box->caretVisible, 1);
    // The colour is four decimal numbers with alpha first: 255 16 32 48 is FF 10 20 30 in hex.
    // WLABEL takes a single hex number for the attribute of the same name.
    EXPECT_EQ(box->textColor.ToU32(), 0xFF102030u);
    EXPECT_EQ(box->alignment, KES::HS_ML);
    // The first number of INPUT_AREA is the left inset and the fourth the bottom one.
    EXPECT_EQ(box->insetLeft, 10.0f);
    EXPECT_EQ(box->insetBottom, 4.0f);
    auto* limited = static_cast<KES::KC_GUI_LINEBOX*>(Build(
        "<LINEBOX ID=\"1\" TEXTURE=\"bg\" FONT=\"f\" FONT_TEXTURE=\"t\" MAXLEN=\"12\" MAXLENPIX=\"200\" "
        "FONT_COLOR=\"1 2 3\"><INPUT_AREA>1 2</INPUT_AREA></LINEBOX>"));
    EXPECT_EQ(limited->maxLength, 12u);
    EXPECT_EQ(limited->maxWidth, 200);
    EXPECT_EQ(limited->textColor.ToU32(), 0xFFFFFFFFu);  // a short colour text is ignored
    // Two numbers are too few for INPUT_AREA, so the left inset keeps its default of 4 instead of
    // taking the 1.
    EXPECT_EQ(limited->insetLeft, 4.0f);
}

TEST_F(GuiBuilderTest, ListBoxRowsColoursAndLimits) {
    auto* list = static_cast<KES::KC_GUI_LISTBOX*>(Build(
        "<LISTBOX ID=\"1\" LIST_TEXTURE=\"l\" PANEL_TEXTURE=\"p\" SLIDER12_TEXTURE=\"s\" FONT=\"f\" "
        "FONT_TEXTURE=\"t\" SLIDER_BTN_DIST=\"2.5\" VISIBLE_COUNT=\"4\" LEFT_MARGIN=\"7\" UPPER_MARGIN=\"3\" "
        "FONT_COLOR=\"255 1 2 3\" FONT_SELECTED_COLOR=\"255 9 9 9\" ROW_TEXTURE=\"r\" DRAW_COUNT=\"0\" "
        "MAX_ROW=\"1\"><ITEMS><I>Анна</I><I>Bob</I></ITEMS></LISTBOX>"));
    ASSERT_EQ(list->items.size(), 2u);  // MAX_ROW limits only later additions
    EXPECT_EQ(list->items[0], L"Анна");
    // The list already holds two rows against a MAX_ROW of 1, so this call has to leave it
    // unchanged.
    list->AddItem(L"late");
    EXPECT_EQ(list->items.size(), 2u);
    EXPECT_EQ(list->scrollBarButtonDistance, 2.5f);
    EXPECT_EQ(list->leftMargin, 7);
    EXPECT_EQ(list->upperMargin, 3);
    // Alpha comes first here as well: 255 1 2 3 gives FF010203.
    EXPECT_EQ(list->rowColor.ToU32(), 0xFF010203u);
    EXPECT_EQ(list->selectedRowColor.ToU32(), 0xFF090909u);
    EXPECT_EQ(list->rowTextureName, "r");
    // DRAW_COUNT="0" turns into 99999 rows, not into an empty list.
    EXPECT_EQ(list->rowCount, 99999);  // the row texture's count wins over VISIBLE_COUNT
    // ROW_TEXTURE without DRAW_COUNT is dropped, as its empty name shows, and VISIBLE_COUNT then
    // decides the number of rows.
    auto* noCount = static_cast<KES::KC_GUI_LISTBOX*>(
        Build("<LISTBOX ID=\"1\" LIST_TEXTURE=\"l\" PANEL_TEXTURE=\"p\" SLIDER12_TEXTURE=\"s\" FONT=\"f\" "
              "FONT_TEXTURE=\"t\" VISIBLE_COUNT=\"5\" ROW_TEXTURE=\"r\"/>"));
    EXPECT_EQ(noCount->rowTextureName, "");
    EXPECT_EQ(noCount->rowCount, 5);
    EXPECT_EQ(noCount->scrollBarButtonDistance, 1.5f);
}

TEST_F(GuiBuilderTest, LocalizationReplacesKnownKeysThroughTheWholeTree) {
    pugi::xml_document strings;
    // A row pairs a key in its first cell with the replacement text in its second; here "greet"
    // maps to "Hello".
    strings.load_string(
        "<Workbook><Worksheet><Table><Row><Cell><Data>key</Data></Cell><Cell><Data>text</Data></Cell></Row>"
        "<Row><Cell><Data>greet</Data></Cell><Cell><Data>Hello</Data></Cell></Row></Table></Worksheet></"
        "Workbook>");
    KES::KC_LOCALIZATION table;
    ASSERT_TRUE(table.Load(strings));
    KC_GUI_OBJECT* tree = Build(
        "<PANEL ID=\"1\" TEXTURE=\"t\"><CONTEXT><WLABEL ID=\"2\" FONT=\"f\" FONT_TEXTURE=\"t\" "
        "TEXT=\"greet\"/>"
        "<WLABEL ID=\"3\" FONT=\"f\" FONT_TEXTURE=\"t\" TEXT=\"not a key\"/></CONTEXT></PANEL>");
    // A null table must leave the labels alone. This call comes first because the next one
    // replaces the text, after which nothing would show that the key had survived.
    KES::LocalizeGuiTree(tree, nullptr);
    EXPECT_EQ(static_cast<KES::KC_GUI_WLABEL*>(tree->FindById(2))->text, L"greet");
    KES::LocalizeGuiTree(tree, &table);
    EXPECT_EQ(static_cast<KES::KC_GUI_WLABEL*>(tree->FindById(2))->text, L"Hello");
    // Text that isn't in the table stays as it is, so a label may hold either a key or literal
    // text.
    EXPECT_EQ(static_cast<KES::KC_GUI_WLABEL*>(tree->FindById(3))->text, L"not a key");
}

TEST_F(GuiBuilderTest, ScreenRelativeTransform) {
    struct Case {
        const char* xml;
        float x, y, autoX;
    };
    // The results imply a screen of 1024 by 768: 0.5 * 1024 = 512 and 0.25 * 768 = 192. A fraction
    // replaces the position on its own axis only. An empty auto_x still counts as given and reads
    // as 0, so x becomes 0, whereas a missing one leaves the 10 in place.
    const Case cases[] = {
        {"<T auto_x=\"0.5\">10 20 0 0 0 0 0 0 0 1 1 1</T>", 512.0f, 20.0f, 0.5f},
        {"<T auto_y=\"0.25\">10 20 0 0 0 0 0 0 0 1 1 1</T>", 10.0f, 192.0f, 0.0f},
        {"<T auto_x=\"\">10 20 0 0 0 0 0 0 0 1 1 1</T>", 0.0f, 20.0f, 0.0f},
        {"<T>10 20 0 0 0 0 0 0 0 1 1 1</T>", 10.0f, 20.0f, 0.0f},
    };
    for (const Case& c : cases) {
        pugi::xml_document doc;
        doc.load_string(c.xml);
        KES::KS_TRANSFORM3_AUTO t;
        ASSERT_TRUE(t.LoadXml(doc.first_child()));
        EXPECT_EQ(t.position.x, c.x) << c.xml;
        EXPECT_EQ(t.position.y, c.y) << c.xml;
        EXPECT_EQ(t.autoX, c.autoX) << c.xml;
    }
    KES::KS_TRANSFORM3 parent;
    KES::KS_TRANSFORM3_AUTO a, b;
    a.parent = &parent;
    a.autoY = 0.75f;
    a.position.x = 3.0f;
    // Assignment must carry the base transform along with the screen fractions. The parent is
    // copied as a pointer, so both transforms hang on the same parent.
    b = a;
    EXPECT_EQ(b.parent, &parent);
    EXPECT_EQ(b.autoY, 0.75f);
    EXPECT_EQ(b.position.x, 3.0f);
}

}  // namespace
