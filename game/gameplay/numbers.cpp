#include "game/gameplay/numbers.h"

#include <algorithm>
#include <cstdlib>

#include "engine/graphics/font.h"

gcNumbers::gcNumbers(int leftSide) : left(leftSide) {}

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
        for (int b = static_cast<int>(line.size()) - 1; b >= 0; --b) {
            out.push_back(left ? Place{i, b, across, along} : Place{i, b, along, across});
            across -= interval;
        }
        along += cellSize;
    }
    return out;
}

KES::KS_COLOR32 gcNumbers::ColorOf(const gsProcess_Bundle& bundle) const {
    return bundle.crossedOut ? crossColor : numberColor;
}

void gcNumbers::Layout(std::vector<gcBundleLine>* newLines) {
    crossOut.AcquireTexture();
    lines = newLines;
    for (const Place& place : Places()) {
        gsProcess_Bundle* bundle =
            (*lines)[static_cast<std::size_t>(place.line)][static_cast<std::size_t>(place.index)];
        bundle->crossOut = crossOut;
        bundle->crossOut.transform->position.x += static_cast<float>(place.x);
        bundle->crossOut.transform->position.y += static_cast<float>(place.y);
    }
}

void gcNumbers::Update() {
    if (lines == nullptr) return;
    for (gcBundleLine& line : *lines)
        for (gsProcess_Bundle* bundle : line)
            if (bundle->crossedOut) bundle->crossOut.Update();
}

void gcNumbers::DrawNumbers() {
    if (font == nullptr || lines == nullptr) return;
    font->color = numberColor;
    const KES::KE_HOT_SPOT saved = font->hotSpot;
    font->hotSpot = KES::HS_MID;
    for (const Place& place : Places()) {
        const gsProcess_Bundle& bundle =
            *(*lines)[static_cast<std::size_t>(place.line)][static_cast<std::size_t>(place.index)];
        font->color = ColorOf(bundle);
        font->Draw(static_cast<float>(place.x), static_cast<float>(place.y), L"%i", bundle.length);
    }
    font->hotSpot = saved;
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
