/*
 * Works out where the clue numbers of one panel stand, then draws the numbers and their cross-out
 * marks there. Places is the common source of positions: drawing asks it anew each time, while the
 * marks are moved only by Layout and SetFont. The origin must therefore be set before one of those
 * two calls, or the marks stay at the old place while the numbers move.
 */
#include "game/gameplay/numbers.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "engine/graphics/font.h"

gcNumbers::gcNumbers(int leftSide) : left(leftSide) {}

// Values are stored as they are read, so a false return for a missing attribute leaves the earlier
// ones already replaced.
bool gcNumbers::Load(pugi::xml_node element, int shift, int size, int count, int block) {
    if (!element) return false;
    blockShift = shift;
    cellSize = size;
    lineCount = count;
    blockSize = block;

    const pugi::xml_attribute fontAttribute = element.attribute("font");
    if (!fontAttribute) return false;
    fontName = fontAttribute.value();
    const pugi::xml_attribute color = element.attribute("font_color");
    if (!color) return false;
    // The text is read as hexadecimal, so "FFFFCC00" gives 0xFFFFCC00; text that does not start
    // with a hex digit gives 0.
    numberColor = KES::KS_COLOR32(static_cast<std::uint32_t>(std::strtoul(color.value(), nullptr, 16)));
    const pugi::xml_attribute cross = element.attribute("font_cross");
    if (!cross) return false;
    crossColor = KES::ParseHexColor(cross.value());
    const pugi::xml_attribute intervalAttribute = element.attribute("interval");
    if (!intervalAttribute) return false;
    interval = intervalAttribute.as_int();
    const pugi::xml_attribute shift_ = element.attribute("shift_first");
    if (!shift_) return false;
    shiftFirst.Parse(shift_.value());
    // The current value is the default, so an absent "gap" leaves the field as it was.
    gap = element.attribute("gap").as_int(gap);
    narrowFontName = element.attribute("font_narrow").as_string();

    crossOut.LoadXml(element);
    return true;
}

std::vector<gcNumbers::Place> gcNumbers::Places() const {
    std::vector<Place> out;
    if (lines == nullptr) return out;
    const int count = std::min<int>(lineCount, static_cast<int>(lines->size()));
    // Along the lines the place advances by the cell size and steps back by the block shift before
    // each block, as the cells do; across them the numbers move outward by the interval.
    int along = static_cast<int>(left ? originY + shiftFirst.y : originX + shiftFirst.x);
    for (int i = 0; i < count; ++i) {
        int across = static_cast<int>(left ? originX - shiftFirst.x : originY - shiftFirst.y);
        if (blockSize != 0 && i % blockSize == 0) along -= blockShift;
        const gcBundleLine& line = (*lines)[static_cast<std::size_t>(i)];
        // A row's numbers each take a slot of the interval, widened for a number that would come
        // closer than the gap to its neighbour; slots are laid from the board outward.
        int edge = across + interval / 2;
        // The last clue takes the first slot, nearest the board. With across 50, interval 10 and
        // gap 6, a number 8 wide takes a slot of 14 from edge 55 and is centred at 48; the next, 3
        // wide, takes the plain 10 from edge 41 and is centred at 36.
        for (int b = static_cast<int>(line.size()) - 1; b >= 0; --b) {
            if (left) {
                const int slot =
                    std::max(interval, NumberWidth(line[static_cast<std::size_t>(b)]->length) + gap);
                out.push_back(Place{i, b, edge - slot / 2, along});
                edge -= slot;
            } else {
                // Column numbers stack by the fixed interval; their width matters only for the
                // choice of font.
                out.push_back(Place{i, b, along, across});
                across -= interval;
            }
        }
        along += cellSize;
    }
    return out;
}

KES::KS_COLOR32 gcNumbers::ColorOf(const gsProcess_Bundle& bundle) const {
    return bundle.crossedOut ? crossColor : numberColor;
}

int gcNumbers::NumberWidth(int value) const {
    if (font == nullptr) return 0;
    return font->GetLineWidth(std::to_wstring(value));
}

KCFont* gcNumbers::FontFor(int value) const {
    // Row numbers have room: their slots widen instead.
    if (left || narrowFont == nullptr || NumberWidth(value) + gap <= cellSize) return font;
    // With a cell of 16 and a gap of 6, a number 10 wide just fits the main font, while one 12
    // wide needs 18 and comes here.
    return narrowFont;
}

void gcNumbers::Layout(std::vector<gcBundleLine>* newLines) {
    // Acquired before the template is copied into the bundles below.
    crossOut.AcquireTexture();
    lines = newLines;
    if (lines == nullptr) return;
    for (gcBundleLine& line : *lines)
        for (gsProcess_Bundle* bundle : line) bundle->crossOut = crossOut;
    PlaceCrossOuts();
}

void gcNumbers::SetFont(KCFont* newFont, KCFont* newNarrowFont) {
    font = newFont;
    narrowFont = newNarrowFont;
    if (lines != nullptr) PlaceCrossOuts();
}

void gcNumbers::PlaceCrossOuts() {
    if (lines == nullptr || crossOut.transform == nullptr) return;
    const KES::KS_VECTOR3 home = crossOut.transform->position;
    for (const Place& place : Places()) {
        gsProcess_Bundle* bundle =
            (*lines)[static_cast<std::size_t>(place.line)][static_cast<std::size_t>(place.index)];
        if (bundle->crossOut.transform == nullptr) continue;
        // The position is set outright from the template's, not added to where the mark stood, so
        // the template's own offset from the number is kept.
        bundle->crossOut.transform->position = {home.x + static_cast<float>(place.x),
                                                home.y + static_cast<float>(place.y), home.z};
        // The mark spans its number: a frame drawn for one digit of the main font is widened for
        // longer numbers.
        const KCFont* drawn = FontFor(bundle->length);
        // If the number is 24 wide and a single digit of the main font 12, the mark gets twice the
        // template's horizontal scale. When either width is 0, as without a font, the template's
        // scale is used unchanged.
        const int width = drawn != nullptr ? drawn->GetLineWidth(std::to_wstring(bundle->length)) : 0;
        const int oneDigit = NumberWidth(0);
        bundle->crossOut.transform->scale.x =
            width > 0 && oneDigit > 0
                ? crossOut.transform->scale.x * static_cast<float>(width) / static_cast<float>(oneDigit)
                : crossOut.transform->scale.x;
    }
}

void gcNumbers::Update() {
    if (lines == nullptr) return;
    // Only crossed-out bundles are advanced, so a mark does not run on while its number still
    // stands.
    for (gcBundleLine& line : *lines)
        for (gsProcess_Bundle* bundle : line)
            if (bundle->crossedOut) bundle->crossOut.Update();
}

void gcNumbers::DrawNumbers() {
    if (font == nullptr || lines == nullptr) return;
    // The second entry is null when both faces are the same font. Otherwise the second save would
    // read the hot spot already changed to the middle, and restoring it would leave the font that
    // way.
    KCFont* faces[] = {font, narrowFont != font ? narrowFont : nullptr};
    KES::KE_HOT_SPOT saved[2] = {};
    for (int i = 0; i < 2; ++i)
        if (faces[i] != nullptr) {
            saved[i] = faces[i]->hotSpot;
            faces[i]->hotSpot = KES::HS_MID;
        }
    font->color = numberColor;
    for (const Place& place : Places()) {
        const gsProcess_Bundle& bundle =
            *(*lines)[static_cast<std::size_t>(place.line)][static_cast<std::size_t>(place.index)];
        KCFont& face = *FontFor(bundle.length);
        face.color = ColorOf(bundle);
        face.Draw(static_cast<float>(place.x), static_cast<float>(place.y), L"%i", bundle.length);
    }
    // Only the hot spots are put back; each face keeps the last colour it was given.
    for (int i = 0; i < 2; ++i)
        if (faces[i] != nullptr) faces[i]->hotSpot = saved[i];
}

void gcNumbers::DrawLeft() {
    DrawNumbers();
}

void gcNumbers::DrawUp() {
    DrawNumbers();
}

void gcNumbers::DrawCrossOuts() {
    if (lines == nullptr) return;
    for (gcBundleLine& line : *lines)
        for (gsProcess_Bundle* bundle : line)
            if (bundle->crossedOut) bundle->crossOut.DrawLocal();
}
