/*
 * Implements one list entry: a sized box whose transform carries its own widget tree. The list
 * drives it through HandleMessage: parent and position place the box, open and close acquire and
 * release the tree's resources, and pointer messages go to the widgets. The tree stays owned here
 * even while the list shows it under its own root.
 */
#include "engine/gui/pages_item.h"

#include <pugixml.hpp>

#include "engine/gui/gui.h"
#include "engine/gui/gui_builder.h"
#include "engine/gui/message_data.h"
#include "engine/platform/input.h"

KCPagesItem::KCPagesItem() {
    // The id is stored unsigned; Index() casts it back to -1.
    SetIndex(-1);
}

KCPagesItem::KCPagesItem(const pugi::xml_node& node, int index, const KES::KC_LOCALIZATION* table) {
    SetIndex(index);
    LoadXml(node, table);
}

KCPagesItem::KCPagesItem(const KCPagesItem& other)
    : KES::KC_BASE(other),
      width(other.width),
      height(other.height),
      properties(other.properties),
      transform(other.transform) {}

// The list must have dropped this tree from its root beforehand, as the KCPages destructor and
// RemoveItem do.
KCPagesItem::~KCPagesItem() {
    delete gui;
}

void KCPagesItem::LoadXml(const pugi::xml_node& node, const KES::KC_LOCALIZATION* table) {
    if (const pugi::xml_attribute size = node.attribute("size")) {
        KES::KS_POINT point;
        // A size that does not parse leaves the former width and height.
        if (point.Parse(size.value())) {
            width = point.x;
            height = point.y;
        }
    }
    if (const pugi::xml_node guiNode = node.child("GUI")) {
        // An element without a "GUI" child keeps the present tree. If a list already shows this
        // item, its root holds the old tree until RebuildVisibleGui runs.
        delete gui;
        gui = new KES::KC_GUI;
        // This link makes MSG_SET_POSITION and the list's slide move the whole tree.
        gui->root->transform->parent = &transform;
        gui->LoadChildren(guiNode);
        KES::LocalizeGuiTree(gui->root, table);
    }
    if (const pugi::xml_node propertyNode = node.child("property")) properties.LoadXml(propertyNode);
}

int KCPagesItem::HandleMessage(int code, float a, float b, float, void* data) {
    switch (code) {
        case KES::MSG_TICK:
            Update();
            return 0;
        case KES::MSG_DRAW:
            Draw();
            return 0;
        case KES::MSG_SET_POSITION:
            transform.position = {a, b, 0.0f};
            return 1;
        case KES::MSG_GET_WIDTH:
            return width;
        case KES::MSG_GET_HEIGHT:
            return height;
        case KES::MSG_SET_PARENT:
            transform.parent = static_cast<KES::KS_TRANSFORM3*>(data);
            return 0;
        case KES::MSG_MOUSE_DOWN:
            return OnKeyDown(KES::MessageDataToKey(data));
        case KES::MSG_MOUSE_UP:
            return OnMouseUp(KES::MessageDataToKey(data));
        case KES::MSG_MOUSE_MOVE:
            return OnMouseMove();
        case KES::MSG_MOUSE_MOVE_ELSEWHERE:
            if (gui) gui->root->DispatchMoveElsewhere();
            return 0;
        case KES::MSG_OPEN:
            OnOpen();
            return 1;
        case KES::MSG_CLOSE:
            OnClose();
            return 1;
        case KES::MSG_RESET:
            Refresh();
            return 1;
        default:
            return 0;
    }
}

const KCProperty& KCPagesItem::GetProperty(const std::string& key) const {
    return properties.GetConst(key);
}

KCProperty& KCPagesItem::GetPropertyMutable(const std::string& key) {
    return properties.Get(key);
}

void KCPagesItem::OnOpen() {
    if (gui) gui->root->AcquireTreeResources();
}

void KCPagesItem::OnClose() {
    if (gui) gui->root->ReleaseTreeResources();
}

void KCPagesItem::Draw() {
    if (gui) gui->Draw();
}

int KCPagesItem::OnMouseUp(int) {
    // Without a tree the item never counts as clicked, even with the pointer inside its box.
    if (!gui) return 0;
    gui->lastEvent = gui->root->DispatchMouseUp();
    if (gui->lastEvent) return KES::RESULT_STOP;
    if (!KES::g_Input) return 0;
    // The world position includes the list's slide, so the box is tested where it is now. The half
    // size is cut to whole pixels: a width of 101 around x = 400 covers 350 to 451. Boxes that
    // touch share an edge, and there the list takes the earlier item.
    const KES::KS_TRANSFORM3 centre = gui->root->transform->GetWorld();
    const float left = centre.position.x - static_cast<float>(width / 2);
    const float top = centre.position.y - static_cast<float>(height / 2);
    const float px = static_cast<float>(KES::g_Input->mouse.x);
    const float py = static_cast<float>(KES::g_Input->mouse.y);
    const bool inside = left <= px && px <= left + static_cast<float>(width) && top <= py &&
                        py <= top + static_cast<float>(height);
    return inside ? KES::RESULT_STOP : 0;
}

int KCPagesItem::OnKeyDown(int) {
    if (gui) gui->lastEvent = gui->root->DispatchKeyDown();
    return 0;
}

int KCPagesItem::OnMouseMove() {
    if (gui) gui->lastEvent = gui->root->DispatchMouseMove();
    return 0;
}
