#pragma once
// Reads a pack's thumbnail back: decodes the PNG and tells whether it shows a level's answer.
#include <cstdint>
#include <string>
#include <vector>

#include "tools/levels/nonogram_solver.h"

namespace levels_test {

struct Decoded {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
};

// False for bytes that are no PNG.
bool DecodePng(const std::string& bytes, Decoded& out);

// Whether the centre of every cell of the picture, laid out as the thumbnail lays it (a square
// grid of the longer side's cells, 5 pixels in from each edge), is dark exactly where the picture
// has a cell. `why` names the first cell that disagrees.
bool ShowsPicture(const Decoded& image, const nonogram::Picture& picture, std::string& why);

}  // namespace levels_test
