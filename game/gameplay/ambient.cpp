/*
 * Draws the scenery around a level's board: repeated block pictures, a frame, two clue strips,
 * highlight bars, an error panel and a number counter. Loading walks one XML document and places
 * the parts from the board origin, cell and board sizes in the shared level settings, so these
 * must be filled in first. Textures are acquired after loading, because the frame gets its size at
 * that point. Drawing is split into two passes, letting the caller put other things between them.
 */
#include "game/gameplay/ambient.h"

#include <numbers>

#include "engine/core/load_error.h"
#include "engine/core/string_utils.h"
#include "engine/platform/repository.h"

// --- gsAmbient_Border ---

void gsAmbient_Border::DrawBlocks() {
    if (settings == nullptr) return;
    // The shift is the gap between neighbouring blocks: with a picture 100 wide and a shift of 2,
    // columns start at the origin, then 102 and 204 further on.
    const float stepX = static_cast<float>(settings->blockShift.x) + blockPicture.width;
    const float stepY = static_cast<float>(settings->blockShift.y) + blockPicture.height;
    float x = settings->boardOrigin.x;
    for (int column = 0; column < settings->blockCount.x; ++column) {
        float y = settings->boardOrigin.y;
        for (int row = 0; row < settings->blockCount.y; ++row) {
            blockPicture.DrawAt(x, y, 0.0f, 1.0f, 1.0f);
            y += stepY;
        }
        x += stepX;
    }
}

void gsAmbient_Border::AcquireTextures() {
    blockPicture.AcquireTexture();
    frame.AcquireTextures();
    // Without settings the frame keeps the size it had. Layout follows the sizing, so the pieces
    // are arranged for the board's current size.
    if (settings != nullptr) {
        frame.width =
            static_cast<float>(AmbientFrameSize(static_cast<int>(frame.minWidth), settings->boardSize.x));
        frame.height =
            static_cast<float>(AmbientFrameSize(static_cast<int>(frame.minHeight), settings->boardSize.y));
    }
    frame.Layout();
}

void gsAmbient_Border::ReleaseTextures() {
    blockPicture.ReleaseTexture();
    for (KES::G_SPRITE& piece : frame.pieces) piece.ReleaseTexture();
}

// --- gcAmbient ---

gcAmbient::gcAmbient(gsProcess_Settings* levelSettings, KES::gDispatcher* dispatcher,
                     const KCFontLibrary* fonts)
    : settings(levelSettings), m_fonts(fonts) {
    // The dispatcher gets pointers to two members, so this object must stay at its address while
    // messages can reach them.
    border.settings = levelSettings;
    if (dispatcher != nullptr) {
        dispatcher->AddListener(&highlight);
        dispatcher->AddListener(&errors);
    }
}

bool gcAmbient::Load(const std::string& resourceId) {
    pugi::xml_document* document = KES::AcquireXmlResource(resourceId);
    KES::CheckResourceLoaded(document, "gameplay.ambient");
    if (document == nullptr) return false;
    const bool loaded = LoadFrom(document->document_element());
    // The nodes belong to the document, so no part may keep one after this release.
    KES::ReleaseXmlResource(document);
    return loaded;
}

bool gcAmbient::LoadFrom(pugi::xml_node root) {
    // The chain stops at the first failure, and the parts after it keep their previous state. The
    // order matters only for that.
    return LoadBorder(root.child("border")) && LoadEars(root) && LoadHighlight(root.child("highlight")) &&
           errors.Load(root.child("error_panel")) && LoadCounter(root.child("sunime"));
}

bool gcAmbient::LoadBorder(pugi::xml_node element) {
    // A missing border element is no failure: the frame is left alone and the blocks are still set
    // up. Unlike drawing, this needs non-null settings.
    if (element) {
        border.frame.LoadXml(element);
        // The centre is computed in whole numbers: origin 10.7 and board width 301 give 10 + 150 =
        // 160.
        border.frame.transform.position = {
            static_cast<float>(static_cast<int>(settings->boardOrigin.x) + settings->boardSize.x / 2),
            static_cast<float>(static_cast<int>(settings->boardOrigin.y) + settings->boardSize.y / 2), 0.0f};
    }
    border.blockPicture = settings->blockSprite;
    border.blockPicture.SetHotSpot(KES::HS_UL, 0.0f, 0.0f);
    return true;
}

bool gcAmbient::LoadEars(pugi::xml_node root) {
    if (!root) return false;
    // The strips' depth follows the cell size: the document may hold a pair per size.
    const pugi::xml_node leftElement = ChildForCellSize(root, "left_ear", settings->cellSize.y);
    const pugi::xml_node upElement = ChildForCellSize(root, "up_ear", settings->cellSize.x);
    const gsProcess_Settings& s = *settings;
    if (!leftEar.Load(leftElement, s.blockShift.y, s.cellSize.y, s.grid.y, s.block.y)) return false;
    if (!upEar.Load(upElement, s.blockShift.x, s.cellSize.x, s.grid.x, s.block.x)) return false;
    upEar.SetSize(static_cast<float>(s.boardSize.x), static_cast<float>(KES::ClueStripDepth(upElement)));
    upEar.transform.position = {s.boardOrigin.x, s.boardOrigin.y, 0.0f};
    // The left strip is laid out lengthwise like the upper one, its width being the board's
    // height, then turned a quarter. It is therefore anchored at the other end of the board's
    // side: origin y 50 and height 300 give 350.
    leftEar.SetSize(static_cast<float>(s.boardSize.y), static_cast<float>(KES::ClueStripDepth(leftElement)));
    leftEar.transform.position = {s.boardOrigin.x, s.boardOrigin.y + static_cast<float>(s.boardSize.y), 0.0f};
    leftEar.transform.rotation.z = -std::numbers::pi_v<float> / 2.0f;
    return true;
}

bool gcAmbient::LoadHighlight(pugi::xml_node element) {
    // The bars of the level before stood on its cells: a new level waits for the pointer.
    highlight.Hide();
    if (!highlight.Load(element)) return false;
    highlight.cellWidth = settings->cellSize.x;
    highlight.cellHeight = settings->cellSize.y;
    highlight.boardWidth = settings->boardSize.x;
    highlight.boardHeight = settings->boardSize.y;
    // The sizes are derived from the four values above, so they must be set first.
    highlight.SetSizes();
    // Only the coordinate that stays fixed is set for each bar; the other one depends on the cell
    // pointed at.
    highlight.rowBar.transform->position.x = settings->boardOrigin.x;
    highlight.columnBar.transform->position.y = settings->boardOrigin.y;
    return true;
}

bool gcAmbient::LoadCounter(pugi::xml_node element) {
    // Clearing both flags first means a failed load leaves no counter on screen, not even its
    // background, since drawing requires counterShown too.
    counterShown = false;
    counterBackgroundShown = false;
    if (const pugi::xml_node back = element.child("background")) {
        // A fresh sprite keeps attributes of an earlier background from surviving into this one.
        counterBackground = KES::G_SPRITE();
        counterBackgroundShown = counterBackground.LoadXml(back);
    }
    if (!counterStyle.LoadXml(element, m_fonts)) return false;
    const pugi::xml_attribute pos = element.attribute("pos");
    if (!pos || !counterPosition.Parse(pos.value())) return false;
    counterShown = true;
    return true;
}

void gcAmbient::OnMessage(const std::vector<std::string>& tokens) {
    // The count is tested before any token is indexed; further tokens are ignored.
    if (tokens.size() >= 3 && tokens[0] == "errors" && tokens[1] == "is_visible")
        errors.visible = KES::ToBool(tokens[2]);
}

void gcAmbient::AcquireTextures() {
    border.AcquireTextures();
    leftEar.AcquireTextures();
    upEar.AcquireTextures();
    highlight.AcquireTextures();
    errors.AcquireTextures();
    if (counterBackgroundShown) counterBackground.AcquireTexture();
}

void gcAmbient::ReleaseTextures() {
    leftEar.ReleaseTextures();
    upEar.ReleaseTextures();
    highlight.ReleaseTextures();
    errors.ReleaseTextures();
    border.ReleaseTextures();
    counterBackground.ReleaseTexture();
}

void gcAmbient::DrawUnder() {
    border.DrawBlocks();
    upEar.Draw();
    leftEar.Draw();
    highlight.Draw();
}

void gcAmbient::Draw() {
    border.frame.Draw();
    errors.Draw();
    if (counterShown && counterBackgroundShown) counterBackground.Draw();
    if (counterShown && counterStyle.font != nullptr) {
        KCFont& font = *counterStyle.font;
        // The style only points to the font, which other text may use too, so colour and hot spot
        // are set before every draw.
        font.color = counterStyle.color;
        font.hotSpot = counterStyle.hotSpot;
        font.Draw(static_cast<float>(counterPosition.x), static_cast<float>(counterPosition.y), L"%i",
                  counterValue);
    }
}
