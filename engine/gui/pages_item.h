#pragma once
// One entry of a paged list: a box of a given size with its own widget tree and property map,
// placed by the list and clicked as a whole. Packs, levels, shop and trophy entries derive from it.
#include <cstdint>

#include "engine/core/geometry.h"
#include "engine/core/property_map.h"
#include "engine/core/scheduler.h"

namespace pugi {
class xml_node;
}

namespace KES {
class KC_GUI;
class KC_LOCALIZATION;
}  // namespace KES

class KCPagesItem : public KES::KC_BASE {
public:
    int width = 0;  // the box, from "size"
    int height = 0;
    KCPropertyMap properties;      // from the "property" child
    KES::KC_GUI* gui = nullptr;    // owned; its root's transform hangs under the item's transform
    KES::KS_TRANSFORM3 transform;  // the item's centre; its parent is the list's transform

    // Index -1, no size, no GUI.
    KCPagesItem();
    // The index, then LoadXml. Labels of the GUI are localized when a table is given.
    KCPagesItem(const pugi::xml_node& node, int index, const KES::KC_LOCALIZATION* table);
    // Copies the base, the size, the properties and the transform. The copy gets no GUI: widget
    // trees cannot be shared by two owners.
    KCPagesItem(const KCPagesItem& other);
    KCPagesItem& operator=(const KCPagesItem&) = delete;
    ~KCPagesItem() override;

    // The place in the list's load order, kept in the base's id field.
    int Index() const { return static_cast<int>(id); }
    void SetIndex(int index) { id = static_cast<std::uint32_t>(index); }

    // "size", then a new GUI from the "GUI" child (localized with the table), then the "property"
    // child into the properties.
    void LoadXml(const pugi::xml_node& node, const KES::KC_LOCALIZATION* table);

    int HandleMessage(int code, float a, float b, float c, void* data) override;

    virtual void Unload() {}
    virtual const KCProperty& GetProperty(const std::string& key) const;
    virtual KCProperty& GetPropertyMutable(const std::string& key);
    // Acquire or release the widget tree's resources.
    virtual void OnOpen();
    virtual void OnClose();
    virtual void Draw();
    virtual void Update() {}
    // The click test: RESULT_STOP when a widget reported an event or the pointer lies in the box
    // (edges included), else 0.
    virtual int OnMouseUp(int button);
    // Dispatched to the widgets; never a click (always 0).
    virtual int OnKeyDown(int key);
    virtual int OnMouseMove();
    // Back to the default properties (message 56); nothing in the base.
    virtual void Refresh() {}
};
