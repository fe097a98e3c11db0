/*
 * Loads the clue number panels left of and above the board from one XML resource, then lays them
 * out, updates and draws them. The left panel works with the y values of the settings and the row
 * lines, the upper one with the x values and the column lines. LoadNumbers has to come before
 * LayoutNumbers, because the layout measures with the fonts found during loading.
 */
#include "game/gameplay/board_parts.h"

#include "engine/core/load_error.h"
#include "engine/graphics/font.h"
#include "engine/platform/repository.h"

gcBoardParts::gcBoardParts(std::string numbersId, const KCFontLibrary* fonts)
    : m_numbersId(std::move(numbersId)), m_fonts(fonts) {}

bool gcBoardParts::LoadNumbers(gcProcess& board) {
    pugi::xml_document* document = KES::AcquireXmlResource(m_numbersId);
    KES::CheckResourceLoaded(document, "gameplay.numbers");
    if (document == nullptr) return false;
    // Kept in a variable so that the document is released whether or not the panels loaded.
    const bool loaded = LoadPanels(document->document_element(), board.Settings());
    KES::ReleaseXmlResource(document);
    return loaded;
}

bool gcBoardParts::LoadPanels(pugi::xml_node root, const gsProcess_Settings& settings) {
    // Numbers and marks are drawn for one cell size: the document may hold a set per size.
    if (!left.Load(ChildForCellSize(root, "numbersLeft", settings.cellSize.y), settings.blockShift.y,
                   settings.cellSize.y, settings.grid.y, settings.block.y))
        return false;
    if (!up.Load(ChildForCellSize(root, "numbersUp", settings.cellSize.x), settings.blockShift.x,
                 settings.cellSize.x, settings.grid.x, settings.block.x))
        return false;
    // Reached only when both panels loaded; an earlier return leaves origins and fonts untouched.
    left.SetOrigin(settings.boardOrigin.x, settings.boardOrigin.y);
    up.SetOrigin(settings.boardOrigin.x, settings.boardOrigin.y);
    // The row numbers are spaced by their widths in this level's font, not the last level's.
    if (m_fonts) {
        left.font = m_fonts->Find(left.fontName);
        up.font = m_fonts->Find(up.fontName);
        left.narrowFont = m_fonts->Find(left.narrowFontName);
        up.narrowFont = m_fonts->Find(up.narrowFontName);
    }
    return true;
}

void gcBoardParts::LayoutNumbers(gcProcess& board) {
    left.Layout(&board.Bundles().rowLines);
    up.Layout(&board.Bundles().columnLines);
}

void gcBoardParts::UpdateNumbers() {
    left.Update();
    up.Update();
}

void gcBoardParts::DrawNumbers() {
    // Each panel is tested by itself, so one without a font or lines does not stop the other. The
    // cross-outs come after both sets of numbers and so lie over them.
    if (left.font && left.lines) left.DrawLeft();
    if (up.font && up.lines) up.DrawUp();
    left.DrawCrossOuts();
    up.DrawCrossOuts();
}

void gcBoardParts::AcquireNumbers() {
    // Looks the fonts up again by name; without a library both are passed as null.
    for (gcNumbers* panel : {&left, &up})
        panel->SetFont(m_fonts ? m_fonts->Find(panel->fontName) : nullptr,
                       m_fonts ? m_fonts->Find(panel->narrowFontName) : nullptr);
}

void gcBoardParts::ReleaseNumbers() {
    left.ReleaseGraphics();
    up.ReleaseGraphics();
}
