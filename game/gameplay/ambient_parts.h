#pragma once
// The parts of the panel around the board that follow the level's geometry: the clue strips (ears)
// with their cell and block separators, the row and column bars that follow the selection, and the
// error display with its delayed marks and locked slots.
#include <cstdint>
#include <vector>

#include <pugixml.hpp>

#include "engine/core/events.h"
#include "engine/core/geometry.h"
#include "engine/core/scheduler.h"
#include "engine/graphics/animation.h"
#include "engine/graphics/sprite.h"
#include "game/gameplay/element.h"

class gsAmbient_Ear {
public:
    struct Separator {
        float position;  // along the strip
        bool block;      // a block boundary, else a cell boundary
    };

    KES::KS_TRANSFORM3 transform;
    float halfShift = 0.0f;
    std::int32_t cellSize = 0;
    std::int32_t cellCount = 0;
    std::int32_t blockSize = 0;
    KES::G_SPRITE background;
    KES::G_SPRITE stick;
    KES::G_SPRITE stickBlock;

    gsAmbient_Ear();
    gsAmbient_Ear(const gsAmbient_Ear&) = delete;
    gsAmbient_Ear& operator=(const gsAmbient_Ear&) = delete;

    // False without the element; the children "background", "stick" and "stickBlock" are optional.
    bool Load(pugi::xml_node element, int shift, int cellSize, int cellCount, int blockSize);
    // The background's size, tiled with the texture bound now.
    void SetSize(float width, float height);
    // Every boundary from before the first cell to after the last, in strip order.
    std::vector<Separator> Separators() const;
    void Draw();

    void AcquireTextures();
    void ReleaseTextures();
};

class gsAmbient_Highlight : public KES::gListener {
public:
    bool shown = false;
    std::int32_t boardWidth = 0, boardHeight = 0;
    std::int32_t cellWidth = 0, cellHeight = 0;
    KES::KS_POINT shift;  // read, not used
    KES::G_SPRITE rowBar;
    KES::G_SPRITE columnBar;

    gsAmbient_Highlight();

    // False without the element or any of "vertical", "horisontal" and "shift".
    bool Load(pugi::xml_node element);
    // Row bar: board width by cell height; column bar: cell width by board height; both tiled.
    void SetSizes();
    void Hide() { shown = false; }
    // The bars cross at a cell whose transform stands at (x, y).
    void Follow(float x, float y);
    void Draw();

    void AcquireTextures();
    void ReleaseTextures();

private:
    static void OnHide(void* self);
    static void OnSelectionChanged(void* self, gcElement* cell, GEElement::Type tool);
};

class gsAmbient_Errors : public KES::gListener {
public:
    KES::KS_VECTOR2 position;  // of slot 0
    std::int32_t allowedErrors = 0;
    std::int32_t errorCount = 0;
    float pingTime = 0.0f;
    std::int32_t gridColumns = 0, gridRows = 0;
    std::int32_t intervalX = 0, intervalY = 0;
    std::int32_t slotWidth = 0, slotHeight = 0;  // the error sprite's size once textures are taken
    KES::G_ANIMATION errorSprite;
    KES::G_ANIMATION background;
    KES::G_ANIMATION lockSprite;
    std::vector<KES::G_ANIMATION*> shown;  // owned, in slot order
    KES::KC_BASE_MANAGER pings;            // pending marks
    bool visible = true;

    gsAmbient_Errors();
    gsAmbient_Errors(const gsAmbient_Errors&) = delete;
    gsAmbient_Errors& operator=(const gsAmbient_Errors&) = delete;
    ~gsAmbient_Errors();

    // False without the element or any of "pos", "grid", "interval", "ping", "sprite" and
    // "sprite_lock"; "background" is optional.
    bool Load(pugi::xml_node element);
    KES::KS_VECTOR2 SlotPosition(int k) const;
    // A wrong opening within the allowed errors is counted and its mark shows after the ping time.
    void OnWrongCell();
    // Each undone cell that was opened with the wrong tool takes one mark back.
    void OnUndo(const std::vector<gcElement*>& cells);
    // One wrongly opened cell was undone: the newest pending mark goes, else the last shown one.
    void OnWrongCellUndone();
    void ShowError();
    int Update();
    // Deletes the marks and pending pings; the count starts again at 0.
    void Clear();
    // The slots from the one after the allowed errors to the last show the lock.
    std::vector<int> LockedSlots() const;
    void Draw();

    void AcquireTextures();
    void ReleaseTextures();

private:
    static void OnWrongCellEvent(void* self, gcElement*);
    static void OnUndoEvent(void* self, const std::vector<gcElement*>* cells);
};

// The frame around the board: the larger of its minimum and the board plus half the minimum.
int AmbientFrameSize(int minimum, int board);
