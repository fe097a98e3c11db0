#pragma once
// The level screen's board: the level settings, the board and, when one is attached, the panel
// around it, behind the interface the level screen's rules use.
#include "game/gameplay/gameplay_host.h"
#include "game/gameplay/process.h"
#include "game/gameplay/process_settings.h"

class KCFontLibrary;

class gcLevelBoard : public gcGameplayBoard {
public:
    gsProcess_Settings settings;
    gcProcess board;

    // Construct it before the level screen: its listeners must come first on the dispatcher.
    gcLevelBoard(KES::gDispatcher* dispatcher, const KCFontLibrary* fonts);

    void SetPanel(gcGameplayPanel* panel) { m_panel = panel; }
    gcGameplayPanel* Panel() const { return m_panel; }

    bool Load(const pugi::xml_node& level) override;
    void Clear() override { board.Clear(); }
    void Update() override;
    void Draw() override;
    void AcquireGraphics() override;
    void ReleaseGraphics() override;
    void LoadEffects(const pugi::xml_node& effects) override;

    float GetCompletion() const override { return board.GetCompletion(); }
    gcElement* PickHintElement() override { return board.PickHintElement(); }
    bool OpenElement(gcElement* cell) override { return cell && board.OpenElement(cell->Point()); }
    bool ResetSelection(bool silent) override { return board.ResetSelection(silent); }
    void OnMouseDown(int tool) override { board.OnMouseDown(static_cast<GEElement::Type>(tool)); }
    void OnMouseMove(int tool) override { board.OnMouseMove(static_cast<GEElement::Type>(tool)); }
    bool IsPointOverBoard(float x, float y) const override;

    bool IsPictureCell(const gcElement* cell) const override { return cell->IsPicture(); }
    bool IsBonusCell(const gcElement* cell) const override { return cell->bonus != 0; }
    bool IsOpenedRight(const gcElement* cell) const override { return cell->right != 0; }
    void CellCentre(const gcElement* cell, float& x, float& y) const override;

    void StartWinEffect() override;
    // Plays the effects' "wrong" animation on the cell; nothing when the effects have none.
    void FlashWrongCell(gcElement* cell) override;
    float EndLevelTime() const override { return settings.properties.GetConst("end_level_time").GetFloat(); }

    void SetErrorsAllowed(int errors) override;
    void ResetErrorDisplay() override;
    void AddMoney(int money) override;
    void OnBoardMessage(std::deque<std::string>& tokens) override;
    void OnPanelMessage(std::deque<std::string>& tokens) override;

private:
    const KCFontLibrary* m_fonts;
    gcGameplayPanel* m_panel = nullptr;
};
