#pragma once
// The holder of one widget tree: it owns a plain root widget (id 0) and draws the tree from one
// draw list per depth, grouped by texture within each depth, so a deeper widget always covers a
// shallower one and widgets sharing a texture batch together.
#include <vector>

#include "engine/gui/gui_object.h"

namespace pugi {
class xml_node;
}

namespace KES {

class KC_GUI {
public:
    KS_GUI_EVENT* lastEvent = nullptr;                   // the owner stores each dispatch's result here
    KC_GUI_OBJECT* root;                                 // owned
    std::vector<std::vector<KC_GUI_OBJECT*>> drawLists;  // not owning; list d holds depth d

    KC_GUI();
    KC_GUI(const KC_GUI&) = delete;
    KC_GUI& operator=(const KC_GUI&) = delete;
    ~KC_GUI();

    // Every list in depth order, each widget's own Draw (widgets test their own visibility).
    void Draw();
    // Empties the draw lists, builds them from the root and groups them by texture.
    void Rebuild();
    // Appends the children of widget to list depth + 1 and walks them.
    void BuildLevels(int depth, KC_GUI_OBJECT* widget);
    void GroupByTexture();

    // Detaches the root's children (without deleting them), builds one widget from each child
    // element of node and attaches it to the root, then rebuilds the draw lists (gui_builder.cpp).
    void LoadChildren(const pugi::xml_node& node);
};

}  // namespace KES
