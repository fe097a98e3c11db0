#pragma once
// Builds widget trees from their XML: one element per widget, upper-case names and attributes
// compared exactly, children nested through CONTEXT. Also the localization pass over a finished
// tree and the screen-relative transform.
#include <pugixml.hpp>

#include "engine/core/geometry.h"
#include "engine/gui/gui_object.h"

namespace KES {

class KC_LOCALIZATION;

// The logical screen size that screen-relative positions are fractions of.
extern int g_ScreenWidth;
extern int g_ScreenHeight;

// A new widget from the element, or null for an unknown name or a missing required attribute. The
// caller owns it.
KC_GUI_OBJECT* CreateGuiObject(const pugi::xml_node& node);

KC_GUI_OBJECT* CreateGuiWLabel(const pugi::xml_node& node);
KC_GUI_OBJECT* CreateGuiImage(const pugi::xml_node& node);
KC_GUI_OBJECT* CreateGuiButton5(const pugi::xml_node& node);
KC_GUI_OBJECT* CreateGuiPanel(const pugi::xml_node& node);
KC_GUI_OBJECT* CreateGuiPanel9(const pugi::xml_node& node);
KC_GUI_OBJECT* CreateGuiCheckbox(const pugi::xml_node& node);
KC_GUI_OBJECT* CreateGuiCheckboxIos(const pugi::xml_node& node);
KC_GUI_OBJECT* CreateGuiLinebox(const pugi::xml_node& node);
KC_GUI_OBJECT* CreateGuiListbox(const pugi::xml_node& node);
KC_GUI_OBJECT* CreateGuiProgressBar(const pugi::xml_node& node);
KC_GUI_OBJECT* CreateGuiSlider13(const pugi::xml_node& node);
KC_GUI_OBJECT* CreateGuiSimpleSlider(const pugi::xml_node& node);
KC_GUI_OBJECT* CreateGuiPageNumber(const pugi::xml_node& node);

// ENABLE, VISIBLE, TRANSFORM, SIZE, POSITION and CONTEXT, in that order.
void LoadGuiObjectCommon(KC_GUI_OBJECT* widget, const pugi::xml_node& node);

// Every label's text is looked up as a key (a missing key stays as it is), depth first.
void LocalizeGuiTree(KC_GUI_OBJECT* widget, const KC_LOCALIZATION* table);

// A transform whose position may be given as fractions of the logical screen.
struct KS_TRANSFORM3_AUTO : KS_TRANSFORM3 {
    float autoX = 0.0f;
    float autoY = 0.0f;

    // The element's text is the twelve-number transform; auto_x and auto_y, when present, set the
    // fraction and the position from it, once.
    bool LoadXml(const pugi::xml_node& node);
    // Copies every field, the parent included.
    KS_TRANSFORM3_AUTO& operator=(const KS_TRANSFORM3_AUTO& other) = default;
};

}  // namespace KES
