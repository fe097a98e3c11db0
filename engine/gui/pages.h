#pragma once
// A paged list: lays out items as a grid page by page and turns pages by dragging (through its
// slide effect) or through a page-number widget. Windows keep it in their child list and drive it
// with messages; the owning window takes part through KIPagesDelegate.
#include <deque>
#include <string>

#include "engine/core/geometry.h"
#include "engine/core/scheduler.h"
#include "engine/gui/gui.h"
#include "engine/gui/pages_item.h"
#include "engine/gui/slide_effect.h"

namespace KES {
class KCGUI_PageNumber;
}

// What the owning window of a list implements.
class KIPagesDelegate {
public:
    // The item for one element of the list, or null to skip the element (its index is not used up).
    virtual KCPagesItem* CreateItem(const pugi::xml_node& node, int index) = 0;
    virtual void OnItemClick(KCPagesItem* item) { (void)item; }
    virtual void OnSlideBegin() {}
    virtual void OnPageChanged(int page) { (void)page; }

protected:
    ~KIPagesDelegate() = default;
};

class KCPages : public KES::KC_BASE, public KCSlideEffectDelegate {
public:
    // Builds the default item of an element when neither the delegate nor CreateItem gives one.
    using ItemFactory = KCPagesItem* (*)(const pugi::xml_node& node, int index,
                                         const KES::KC_LOCALIZATION* table);

    int turnType = KCSlideEffect::SLIDE_HORIZONTAL;
    KES::KS_VECTOR2 turnOffset;    // distance from one page to the next
    KES::KS_TRANSFORM3 transform;  // every item's transform hangs under it; the slide moves it
    unsigned currentPage = 0;
    int cols = 0;
    int rows = 0;
    int intervalX = 0;
    int intervalY = 0;
    int pageWidth = 0;  // computed by the layout
    int pageHeight = 0;
    int itemsPerPage = 0;
    int pageCount = 0;
    std::deque<KCPagesItem*> items;  // in load order; owned
    KCSlideEffect slideEffect;
    KES::KC_GUI gui;                              // its root carries the item trees that are shown
    KES::KCGUI_PageNumber* pageNumber = nullptr;  // set by the owning window
    KIPagesDelegate* delegate = nullptr;          // set by the owning window
    bool currentPageOnly = false;                 // attach only the current page's item trees
    bool pageNumberEnabled = true;

    KCPages();
    // Copies the settings, transform, layout numbers, flags and the page-number and delegate
    // pointers. Items are owned by one list only, so the copy starts without items.
    KCPages(const KCPages& other);
    KCPages& operator=(const KCPages&) = delete;
    // Detaches the item trees from the root, then deletes every item.
    ~KCPages() override;

    int HandleMessage(int code, float a, float b, float c, void* data) override;

    virtual void Draw();
    virtual int Update();
    virtual int OnMouseUp(int button);
    virtual int OnKeyDown(int key);
    virtual int OnMouseMove();
    virtual void Load(const pugi::xml_node& node, const KES::KC_LOCALIZATION* table);
    virtual void LoadFile(const std::string& resourceId);
    virtual void Refresh();
    virtual void OnOpen();
    virtual void OnClose();
    virtual void NextPage();
    virtual void PrevPage();
    virtual void SetPosition(float x, float y);
    virtual KCPagesItem* CreateItem(const pugi::xml_node& node, int index);
    virtual void OnItemClick(KCPagesItem* item) { (void)item; }

    void OnSlideBegin() override;
    void OnPageChanged(int page) override;

    // The list's attributes, then one item per child element; plain KCPagesItem by default.
    void LoadXml(const pugi::xml_node& node, const KES::KC_LOCALIZATION* table);
    // The same with another default item (the level lists of packs).
    void LoadXml(const pugi::xml_node& node, const KES::KC_LOCALIZATION* table, ItemFactory factory);
    // The file's first element, without a string table. A missing file is fatal.
    void LoadXmlFile(const std::string& resourceId);
    void LoadXmlFile(const std::string& resourceId, ItemFactory factory);

    // Places the items page by page (on open); nothing without items.
    void Layout();
    void RebuildVisibleGui();
    void UpdatePageCount();
    // Takes the item out without deleting it; false when it is not in the list.
    bool RemoveItem(KCPagesItem* item);
    // Goes to the page the page-number widget shows (only with page numbers enabled).
    void GoToNumberedPage();
    // The page-number widget's page request: the argument is the list.
    static void OnPageNumberClick(void* pages);
    // Makes the widget this list's pager: it takes the page count and the buttons' looks, shows only
    // from two pages on, and its arrows turn this list. Nothing for a null widget.
    void BindPageNumber(KES::KCGUI_PageNumber* widget);

    // The range of items on the current page: [first, end).
    void CurrentPageRange(std::size_t& first, std::size_t& end) const;

private:
    void AppendItem(KCPagesItem* item);
    void DetachItemTrees();
};

// "SLIDE_HORIZONTAL" 0, "SLIDE_VERTICAL" 1, anything else 2 (MOMENTAL).
int ParseTurnType(const char* text);
