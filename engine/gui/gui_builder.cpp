/*
 * Builds widgets from XML elements and joins them into a tree. CreateGuiObject picks a loader by
 * element name; the loader constructs the widget and has LoadGuiObjectCommon apply the shared
 * settings, which calls CreateGuiObject again for the children under CONTEXT, so nesting is
 * handled by recursion. An element that is unknown or lacks a required attribute yields null, and
 * the callers leave it out and go on. KC_GUI::LoadChildren starts this for the children of one
 * node and rebuilds the draw lists afterwards. LocalizeGuiTree and KS_TRANSFORM3_AUTO::LoadXml
 * work apart from that path.
 */
#include "engine/gui/gui_builder.h"

#include <algorithm>
#include <array>
#include <limits>
#include <string>

#include "engine/core/color.h"
#include "engine/core/string_utils.h"
#include "engine/gui/button.h"
#include "engine/gui/checkbox.h"
#include "engine/gui/gui.h"
#include "engine/gui/image.h"
#include "engine/gui/label.h"
#include "engine/gui/line_box.h"
#include "engine/gui/list_box.h"
#include "engine/gui/page_number.h"
#include "engine/gui/panel.h"
#include "engine/gui/progress_bar.h"
#include "engine/gui/slider.h"
#include "engine/platform/localization.h"

namespace KES {

// Read by KS_TRANSFORM3_AUTO::LoadXml, which stores the product, so a size set after loading does
// not move what was already placed.
int g_ScreenWidth = 1024;
int g_ScreenHeight = 768;

namespace {

// In pugi, empty() is true for an absent attribute, not for an empty value, so TEXT="" still
// counts as present.
bool Has(const pugi::xml_node& node, const char* name) {
    return !node.attribute(name).empty();
}

bool HasAll(const pugi::xml_node& node, std::initializer_list<const char*> names) {
    for (const char* name : names)
        if (!Has(node, name)) return false;
    return true;
}

std::string Text(const pugi::xml_node& node, const char* name) {
    return node.attribute(name).as_string();
}

int Int(const pugi::xml_node& node, const char* name) {
    return ToInt(node.attribute(name).as_string());
}

unsigned Unsigned(const pugi::xml_node& node, const char* name) {
    unsigned value = 0;
    FromStringUnsigned(value, node.attribute(name).as_string());
    return value;
}

float Float(const pugi::xml_node& node, const char* name, float fallback) {
    // The fallback stands in for an absent attribute only. One that is present starts from 0, so
    // text that yields no number does not bring the fallback back.
    if (!Has(node, name)) return fallback;
    float value = 0.0f;
    FromStringFloat(value, node.attribute(name).as_string());
    return value;
}

// The callback a SCRIPTS entry names: the program gives it no function, so invoking it does nothing.
KS_CALLBACK* ScriptCallback(const pugi::xml_node& node, const char* eventName, bool allowEmpty,
                            void* widget) {
    KS_CALLBACK* found = nullptr;
    for (const pugi::xml_node entry : node.child("SCRIPTS").children()) {
        if (entry.type() != pugi::node_element || !Has(entry, "EVENT")) continue;
        const std::string text = entry.child_value();
        if (text.empty() && !allowEmpty) continue;
        if (Text(entry, "EVENT") != eventName) continue;
        // The last matching entry wins and the one found before it is freed. The caller takes over
        // the returned object; null means that no entry matched.
        delete found;
        found = new KS_CALLBACK{widget, text, nullptr};
    }
    return found;
}

// Four blank-separated numbers; false (out untouched) with fewer.
bool FourNumbers(const std::string& text, float (&out)[4]) {
    const auto fields = SplitNumberFields(text);
    if (fields.size() < 4) return false;
    for (int i = 0; i < 4; ++i) {
        out[i] = 0.0f;
        FromStringFloat(out[i], fields[static_cast<std::size_t>(i)]);
    }
    return true;
}

// "alpha red green blue", each 0..255, packed as 0xAARRGGBB; false for a shorter text.
bool DecimalColor(const pugi::xml_node& node, const char* name, KS_COLOR32& color) {
    float n[4];
    if (!Has(node, name) || !FourNumbers(Text(node, name), n)) return false;
    // Clamping keeps a value from spilling into the neighbouring byte: "255 300 -5 16" packs to
    // 0xFFFF0010. Fractions are dropped before the clamp.
    auto byte = [](float v) { return static_cast<std::uint32_t>(std::clamp(static_cast<int>(v), 0, 255)); };
    color = KS_COLOR32((byte(n[0]) << 24) | (byte(n[1]) << 16) | (byte(n[2]) << 8) | byte(n[3]));
    return true;
}

KC_GUI_OBJECT* Finish(KC_GUI_OBJECT* widget, const pugi::xml_node& node) {
    // Besides the shared settings this builds the CONTEXT children, so the widget comes back with
    // its subtree attached.
    LoadGuiObjectCommon(widget, node);
    return widget;
}

}  // namespace

KC_GUI_OBJECT* CreateGuiWLabel(const pugi::xml_node& node) {
    if (!HasAll(node, {"ID", "FONT_TEXTURE", "FONT"})) return nullptr;
    // Font name first, font texture second: the line box and the list box are given these two the
    // other way round, and swapped strings would still compile.
    auto* label = new KC_GUI_WLABEL(Int(node, "ID"), Text(node, "FONT"), Text(node, "FONT_TEXTURE"),
                                    ToWide(Text(node, "TEXT")));
    label->lineHeightOverride = Unsigned(node, "LINE_HEIGHT");
    label->maxWidth = static_cast<std::int32_t>(Unsigned(node, "MAX_WIDTH"));
    if (Has(node, "HOT_SPOT")) {
        const int hotSpot = Int(node, "HOT_SPOT");
        // A number outside the range leaves the label's own hot spot in place instead of storing a
        // value the enum does not have.
        if (hotSpot >= HS_UL && hotSpot <= HS_DR) label->font.hotSpot = static_cast<KE_HOT_SPOT>(hotSpot);
    }
    // A hex colour here, unlike the four decimal numbers that FONT_COLOR holds for line and list
    // boxes.
    if (Has(node, "FONT_COLOR")) label->font.color = ParseHexColor(Text(node, "FONT_COLOR"));
    return Finish(label, node);
}

KC_GUI_OBJECT* CreateGuiImage(const pugi::xml_node& node) {
    // No attribute is tested here, not even ID, so an IMAGE element gives a widget whatever it
    // holds.
    return Finish(new KC_GUI_IMAGE(node), node);
}

KC_GUI_OBJECT* CreateGuiButton5(const pugi::xml_node& node) {
    if (!HasAll(node, {"ID", "TEXTURE"})) return nullptr;
    auto* button = new KC_GUI_BUTTON5(Int(node, "ID"), Text(node, "TEXTURE"));
    float rect[4];
    // With fewer than four numbers the button keeps its default hitRect.
    if (Has(node, "HIT_RECT") && FourNumbers(Text(node, "HIT_RECT"), rect))
        button->hitRect = {rect[0], rect[1], rect[2], rect[3]};
    return Finish(button, node);
}

KC_GUI_OBJECT* CreateGuiPanel(const pugi::xml_node& node) {
    if (!HasAll(node, {"ID", "TEXTURE"})) return nullptr;
    auto* panel = new KC_GUI_PANEL(Int(node, "ID"), Text(node, "TEXTURE"));
    if (Has(node, "MOVABLE")) panel->movable = ParseXmlBool(Text(node, "MOVABLE")) ? 1 : 0;
    // An entry without script text is skipped here, since allowEmpty is false, whereas the
    // slider's VALUE_CHANGED accepts one.
    if (KS_CALLBACK* grab = ScriptCallback(node, "GRAB", false, panel)) panel->SetGrabCallback(grab);
    return Finish(panel, node);
}

KC_GUI_OBJECT* CreateGuiPanel9(const pugi::xml_node& node) {
    if (!Has(node, "ID")) return nullptr;
    static const char* const names[KC_GUI_PANEL9::PIECES] = {"TX_1_1", "TX_1_2", "TX_1_3", "TX_2_1", "TX_2_2",
                                                             "TX_2_3", "TX_3_1", "TX_3_2", "TX_3_3"};
    std::array<std::string, KC_GUI_PANEL9::PIECES> textures;
    // Only ID is required, so a piece whose attribute is absent gets an empty texture name.
    for (int i = 0; i < KC_GUI_PANEL9::PIECES; ++i) textures[i] = Text(node, names[i]);
    auto* panel = new KC_GUI_PANEL9(Int(node, "ID"), textures);
    if (Has(node, "MOVABLE")) panel->movable = ParseXmlBool(Text(node, "MOVABLE")) ? 1 : 0;
    return Finish(panel, node);
}

KC_GUI_OBJECT* CreateGuiCheckbox(const pugi::xml_node& node) {
    if (!HasAll(node, {"ID", "TEXTURE"})) return nullptr;
    return Finish(new KC_GUI_CHECKBOX5(Int(node, "ID"), Text(node, "TEXTURE")), node);
}

KC_GUI_OBJECT* CreateGuiCheckboxIos(const pugi::xml_node& node) {
    if (!HasAll(node, {"ID", "TX_PANEL", "TX_BTN"})) return nullptr;
    return Finish(new KC_GUI_CHECKBOX_IOS(Int(node, "ID"), Text(node, "TX_PANEL"), Text(node, "TX_BTN")),
                  node);
}

KC_GUI_OBJECT* CreateGuiLinebox(const pugi::xml_node& node) {
    if (!HasAll(node, {"ID", "TEXTURE", "FONT", "FONT_TEXTURE"})) return nullptr;
    auto* box = new KC_GUI_LINEBOX(Int(node, "ID"), Text(node, "TEXTURE"), Text(node, "FONT_TEXTURE"),
                                   Text(node, "FONT"));
    // Called directly and not through Finish at the end, so the settings below meet a box that
    // already has its common settings and children.
    LoadGuiObjectCommon(box, node);
    if (Has(node, "MAXLEN")) {
        const int n = Int(node, "MAXLEN");
        // 0 stands for no limit, here and for MAXLENPIX. Both limits are set before TEXT so that
        // they are in force when SetText runs.
        box->maxLength = n == 0 ? std::numeric_limits<std::uint32_t>::max() : static_cast<std::uint32_t>(n);
    }
    if (Has(node, "MAXLENPIX")) {
        const int n = Int(node, "MAXLENPIX");
        box->maxWidth = n == 0 ? std::numeric_limits<std::int32_t>::max() : n;
    }
    if (Has(node, "TEXT")) box->SetText(ToWide(Text(node, "TEXT")));
    if (Has(node, "CARRY_BLINK_TIME")) {
        box->blinkPeriod = Float(node, "CARRY_BLINK_TIME", box->blinkPeriod);
        box->blinkTimer = box->blinkPeriod;
        box->caretVisible = 1;
    }
    DecimalColor(node, "FONT_COLOR", box->textColor);
    if (Has(node, "ALIGNMENT")) {
        const std::string a = Text(node, "ALIGNMENT");
        // Any other word means left, and the comparison is case-sensitive: "Right" gives HS_ML.
        box->SetAlignment(a == "RIGHT" ? HS_MR : a == "CENTER" ? HS_MID : HS_ML);
    }
    float area[4];
    if (const pugi::xml_node inputArea = node.child("INPUT_AREA");
        inputArea && FourNumbers(inputArea.child_value(), area))
        box->SetInputArea(area[0], area[1], area[2], area[3]);
    return box;
}

KC_GUI_OBJECT* CreateGuiListbox(const pugi::xml_node& node) {
    if (!HasAll(node, {"ID", "LIST_TEXTURE", "PANEL_TEXTURE", "SLIDER12_TEXTURE", "FONT", "FONT_TEXTURE"}))
        return nullptr;
    auto* list = new KC_GUI_LISTBOX(Int(node, "ID"), Text(node, "LIST_TEXTURE"), Text(node, "PANEL_TEXTURE"),
                                    Text(node, "SLIDER12_TEXTURE"), Text(node, "FONT_TEXTURE"),
                                    Text(node, "FONT"), Float(node, "SLIDER_BTN_DIST", 1.5f));
    LoadGuiObjectCommon(list, node);
    for (const pugi::xml_node item : node.child("ITEMS").children())
        if (item.type() == pugi::node_element) list->AddItemUtf8(item.child_value());
    // The visible count is applied once the rows are in. MAX_ROW is stored last, so ITEMS are
    // added under the list's initial maxItemCount.
    if (Has(node, "VISIBLE_COUNT")) list->SetVisibleCount(static_cast<int>(Unsigned(node, "VISIBLE_COUNT")));
    if (Has(node, "LEFT_MARGIN")) list->leftMargin = Int(node, "LEFT_MARGIN");
    if (Has(node, "UPPER_MARGIN")) list->upperMargin = Int(node, "UPPER_MARGIN");
    KS_COLOR32 color;
    if (DecimalColor(node, "FONT_COLOR", color)) list->SetFontColor(color);
    DecimalColor(node, "FONT_SELECTED_COLOR", list->selectedRowColor);
    if (HasAll(node, {"ROW_TEXTURE", "DRAW_COUNT"}))
        list->SetRowTexture(Text(node, "ROW_TEXTURE"), Int(node, "DRAW_COUNT"));
    if (Has(node, "MAX_ROW")) list->maxItemCount = Unsigned(node, "MAX_ROW");
    return list;
}

KC_GUI_OBJECT* CreateGuiProgressBar(const pugi::xml_node& node) {
    auto* bar = new KC_GUI_PROGRESS_BAR;
    // LoadXml decides whether the element will do, so the bar has to exist before the test and is
    // deleted when it fails.
    if (!bar->LoadXml(node)) {
        delete bar;
        return nullptr;
    }
    return Finish(bar, node);
}

KC_GUI_OBJECT* CreateGuiSlider13(const pugi::xml_node& node) {
    if (!HasAll(node, {"ID", "TEXTURE", "START", "END"})) return nullptr;
    KS_VECTOR2 start, end;
    start.Parse(Text(node, "START"));
    end.Parse(Text(node, "END"));
    // With the numbers absent the slider runs from 0 to 100 in steps of 5 and starts at 0.
    auto* slider =
        new KC_GUI_SLIDER13(Int(node, "ID"), Text(node, "TEXTURE"), Float(node, "BTN_DISTANCE", 1.5f),
                            Float(node, "MIN", 0.0f), Float(node, "MAX", 100.0f), Float(node, "STEP", 5.0f),
                            Float(node, "VALUE", 0.0f), start, end, Float(node, "RADIUS", 20.0f));
    if (KS_CALLBACK* changed = ScriptCallback(node, "VALUE_CHANGED", true, slider))
        slider->SetValueChanged(changed);
    return Finish(slider, node);
}

KC_GUI_OBJECT* CreateGuiSimpleSlider(const pugi::xml_node& node) {
    if (!HasAll(node, {"PROGRESS", "RUNNER", "ID"})) return nullptr;
    return Finish(new KC_GUI_SIMPLE_SLIDER(Int(node, "ID"), Text(node, "PROGRESS"), Text(node, "RUNNER")),
                  node);
}

KC_GUI_OBJECT* CreateGuiPageNumber(const pugi::xml_node& node) {
    if (!Has(node, "ID")) return nullptr;
    return Finish(new KCGUI_PageNumber(node), node);
}

KC_GUI_OBJECT* CreateGuiObject(const pugi::xml_node& node) {
    using Loader = KC_GUI_OBJECT* (*)(const pugi::xml_node&);
    static const std::pair<const char*, Loader> loaders[] = {
        {"WLABEL", &CreateGuiWLabel},
        {"IMAGE", &CreateGuiImage},
        {"BUTTON5", &CreateGuiButton5},
        {"PANEL", &CreateGuiPanel},
        {"PANEL9", &CreateGuiPanel9},
        {"CHECKBOX", &CreateGuiCheckbox},
        {"CHECKBOX_IOS", &CreateGuiCheckboxIos},
        {"LINEBOX", &CreateGuiLinebox},
        {"LISTBOX", &CreateGuiListbox},
        {"PROGRESS_BAR", &CreateGuiProgressBar},
        {"SLIDER13", &CreateGuiSlider13},
        {"SIMPLESLIDER", &CreateGuiSimpleSlider},
        {"PAGE_NUMBER", &CreateGuiPageNumber},
    };
    // Callers pass on each child node, so comments and text between elements arrive here too and
    // are dropped.
    if (node.type() != pugi::node_element) return nullptr;
    const std::string name = node.name();
    for (const auto& [element, loader] : loaders)
        if (name == element) return loader(node);
    return nullptr;
}

void LoadGuiObjectCommon(KC_GUI_OBJECT* widget, const pugi::xml_node& node) {
    if (Has(node, "ENABLE")) widget->SetEnabled(ParseXmlBool(Text(node, "ENABLE")));
    if (Has(node, "VISIBLE")) widget->SetVisible(ParseXmlBool(Text(node, "VISIBLE")));
    if (const pugi::xml_node t = node.child("TRANSFORM")) widget->transform->Parse(t.child_value());
    if (const pugi::xml_node s = node.child("SIZE")) {
        KS_POINT size;
        size.Parse(s.child_value());
        // A widget may have no sprite to resize at this point; KC_GUI_CHECKBOX5, for one, keeps
        // the numbers until its first acquire.
        widget->SetSize(size.x, size.y);
    }
    if (const pugi::xml_node p = node.child("POSITION")) {
        KS_POINT at;
        at.Parse(p.child_value());
        // Comes after TRANSFORM, so POSITION has the last word when both are given. It is read as
        // whole numbers, and z is passed as 0.
        widget->SetPosition(static_cast<float>(at.x), static_cast<float>(at.y), 0.0f);
    }
    for (const pugi::xml_node child : node.child("CONTEXT").children()) {
        KC_GUI_OBJECT* built = CreateGuiObject(child);
        if (!built) continue;
        // The flags were set before the children existed; they cover the whole subtree.
        if (Has(node, "ENABLE")) built->SetEnabled(ParseXmlBool(Text(node, "ENABLE")));
        // The parent's flag replaces the child's own: a child marked visible under a parent marked
        // hidden is set hidden too. If the parent lacks the attribute, the child keeps its
        // setting.
        if (Has(node, "VISIBLE")) built->SetVisible(ParseXmlBool(Text(node, "VISIBLE")));
        widget->AttachChild(built);
    }
}

void KC_GUI::LoadChildren(const pugi::xml_node& node) {
    // Widgets from an earlier load can no longer be reached from the root after this, so whoever
    // still uses or frees them needs pointers of its own.
    root->children.clear();
    for (const pugi::xml_node child : node.children())
        if (KC_GUI_OBJECT* built = CreateGuiObject(child)) root->AttachChild(built);
    // Needed even if nothing was built, because the draw lists would otherwise go on pointing at
    // the detached widgets.
    Rebuild();
}

void LocalizeGuiTree(KC_GUI_OBJECT* widget, const KC_LOCALIZATION* table) {
    if (!widget || !table) return;
    if (widget->kind == GUI_KIND_WLABEL) {
        auto* label = static_cast<KC_GUI_WLABEL*>(widget);
        // The label's present text is the lookup key and the result overwrites it, so a second
        // pass would look up the translated text. Run this once per loaded tree, before other code
        // changes its labels.
        label->SetText(table->GetWide(ToUtf8(label->text)));
    }
    for (KC_GUI_OBJECT* child : widget->children) LocalizeGuiTree(child, table);
}

bool KS_TRANSFORM3_AUTO::LoadXml(const pugi::xml_node& node) {
    if (!node) return false;
    // The element's text is parsed first, then auto_x and auto_y each replace one coordinate: with
    // a screen width of 1024, auto_x="0.5" puts x at 512. In the other order Parse could overwrite
    // the result.
    Parse(node.child_value());
    if (const pugi::xml_attribute x = node.attribute("auto_x")) {
        autoX = 0.0f;
        FromStringFloat(autoX, x.as_string());
        position.x = static_cast<float>(g_ScreenWidth) * autoX;
    }
    if (const pugi::xml_attribute y = node.attribute("auto_y")) {
        autoY = 0.0f;
        FromStringFloat(autoY, y.as_string());
        position.y = static_cast<float>(g_ScreenHeight) * autoY;
    }
    return true;
}

}  // namespace KES
