/*
 * Holds a widget tree and draws it from per-depth lists, which go stale when the tree changes
 * until Rebuild fills and groups them again.
 */
#include "engine/gui/gui.h"

#include <utility>

namespace KES {

KC_GUI::KC_GUI() : root(new KC_GUI_OBJECT(0)) {}

KC_GUI::~KC_GUI() {
    delete root;
}

void KC_GUI::Draw() {
    for (const auto& list : drawLists)
        for (KC_GUI_OBJECT* widget : list) widget->Draw();
}

void KC_GUI::Rebuild() {
    drawLists.clear();
    // Depth -1 puts the root's children in list 0; the root itself is in no list and is not drawn.
    BuildLevels(-1, root);
    GroupByTexture();
}

void KC_GUI::BuildLevels(int depth, KC_GUI_OBJECT* widget) {
    if (static_cast<int>(drawLists.size()) == depth + 1) drawLists.emplace_back();
    for (KC_GUI_OBJECT* child : widget->children) {
        drawLists[depth + 1].push_back(child);
        BuildLevels(depth + 1, child);
    }
}

void KC_GUI::GroupByTexture() {
    for (auto& list : drawLists) {
        const std::size_t n = list.size();
        std::size_t j = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const KS_TEXTURE* t = list[i]->GetTexture();
            for (std::size_t k = j; k < n; ++k) {
                if (list[k]->GetTexture() == t) {
                    // Swapping can reorder siblings: textures A B C A become A A C B.
                    std::swap(list[k], list[j]);
                    ++j;
                }
            }
        }
    }
}

}  // namespace KES
