/*
 * Puts the level settings, the cell board and an optional panel behind one interface, and passes
 * each call on to the parts it concerns. Load fills the settings first, because the board keeps a
 * pointer to them and reads its grid and cell sizes from there while it builds. The panel is
 * borrowed and may be absent: its calls then do nothing, and a load succeeds on the settings and
 * the board alone.
 */
#include "game/gameplay/level_board.h"

#include "engine/graphics/font.h"

gcLevelBoard::gcLevelBoard(KES::gDispatcher* dispatcher, const KCFontLibrary* fonts)
    : board(&settings, dispatcher), m_fonts(fonts) {}

bool gcLevelBoard::Load(const pugi::xml_node& level) {
    // A level refused half way must not leave its cells for the next one.
    board.Clear();
    // The short circuit keeps the order: the cells are built only from settings that have loaded,
    // and the panel is loaded only once both have succeeded.
    if (!settings.Load(level.child("settings")) || !board.Load(level.child("gElements"))) return false;
    return !m_panel || m_panel->Load();
}

void gcLevelBoard::Update() {
    if (m_panel) m_panel->Update();
    board.Update();
}

void gcLevelBoard::Draw() {
    if (m_panel) m_panel->DrawBeneath();
    board.Draw();
    if (m_panel) m_panel->DrawAbove();
}

void gcLevelBoard::AcquireGraphics() {
    if (m_panel) m_panel->AcquireGraphics();
    // The settings' own sprites get their textures before the board hands the settings to its
    // cells. ReleaseGraphics must release the same set, so a sprite added here belongs there too.
    settings.blockSprite.AcquireTexture();
    settings.selectionYes.AcquireTexture();
    settings.selectionNo.AcquireTexture();
    board.AcquireGraphics();
}

void gcLevelBoard::ReleaseGraphics() {
    if (m_panel) m_panel->ReleaseGraphics();
    settings.blockSprite.ReleaseTexture();
    settings.selectionYes.ReleaseTexture();
    settings.selectionNo.ReleaseTexture();
    board.ReleaseGraphics();
}

namespace {

void LoadAnimations(const pugi::xml_node& list, std::map<std::string, KES::G_ANIMATION>& into) {
    for (const pugi::xml_node child : list.children()) {
        if (child.type() != pugi::node_element) continue;
        KES::G_ANIMATION animation;
        animation.LoadXml(child);
        // A name that occurs twice keeps its last animation, as the entry is overwritten.
        KES::G_ANIMATION& stored = into[child.attribute("name").as_string()];
        stored = animation;
        // The texture is acquired on the map's entry, not on the local, which is gone after this
        // pass.
        stored.AcquireTexture();
    }
}

}  // namespace

void gcLevelBoard::LoadEffects(const pugi::xml_node& effects) {
    LoadAnimations(effects.child("animations"), settings.animations);
    if (const pugi::xml_node font = effects.child("font_selected"))
        settings.fontSelected.LoadXml(font, m_fonts);
    // Cell animations and the selection numbers drawn for other cell sizes.
    for (const pugi::xml_node variant : effects.children("variant")) {
        const int cell = variant.attribute("cell").as_int(0);
        // A missing or unreadable size reads as 0 and skips the variant, so the sized maps hold
        // positive sizes only.
        if (cell <= 0) continue;
        LoadAnimations(variant.child("animations"), settings.sizedAnimations[cell]);
        if (const pugi::xml_node font = variant.child("font_selected"))
            settings.sizedFontSelected[cell].LoadXml(font, m_fonts);
    }
    if (const pugi::xml_node properties = effects.child("settings")) settings.properties.LoadXml(properties);
}

bool gcLevelBoard::IsPointOverBoard(float x, float y) const {
    const float left = settings.cellOrigin.x;
    const float top = settings.cellOrigin.y;
    // Both edges count as inside: an origin of 100 and a size of 300 accept 100 to 400. A point in
    // a gap between blocks passes too, although no cell can be found there.
    return x >= left && x <= left + static_cast<float>(settings.boardSize.x) && y >= top &&
           y <= top + static_cast<float>(settings.boardSize.y);
}

void gcLevelBoard::CellCentre(const gcElement* cell, float& x, float& y) const {
    x = cell->transform.position.x;
    y = cell->transform.position.y;
}

void gcLevelBoard::StartWinEffect() {
    // The sweep runs over the picture cells with the end-level time as its first value. Without an
    // "end_level" animation StartEffect does nothing.
    board.StartEffect(0, GEElementList::filled, EndLevelTime(), 0.0f, 0.0f, "end_level", {});
}

void gcLevelBoard::FlashWrongCell(gcElement* cell) {
    if (const KES::G_ANIMATION* flash = settings.FindAnimation("wrong")) cell->PlayEffect(*flash);
}

void gcLevelBoard::SetErrorsAllowed(int errors) {
    if (m_panel) m_panel->SetErrorsAllowed(errors);
}

void gcLevelBoard::ResetErrorDisplay() {
    if (m_panel) m_panel->ResetErrorDisplay();
}

void gcLevelBoard::AddMoney(int money) {
    if (m_panel) m_panel->AddMoney(money);
}

void gcLevelBoard::OnBoardMessage(std::deque<std::string>& tokens) {
    board.OnMessage(std::vector<std::string>(tokens.begin(), tokens.end()));
}

void gcLevelBoard::OnPanelMessage(std::deque<std::string>& tokens) {
    if (m_panel) m_panel->OnMessage(tokens);
}
