#pragma once
// The full-screen letterbox: the logical screen scaled uniformly into the target (the desktop-sized
// drawable) and centred, with bars on the two long sides. The window undoes it for the pointer, the
// renderer folds it into the projection.

namespace KES {

struct KS_LETTERBOX {
    float scale = 1.0f;  // target pixels per logical pixel
    float offsetX = 0.0f;
    float offsetY = 0.0f;
};

// The pointer mapping: identity when the target has the logical size.
inline KS_LETTERBOX ComputeLetterbox(int logicalWidth, int logicalHeight, int targetWidth, int targetHeight) {
    KS_LETTERBOX box;
    if (logicalWidth <= 0 || logicalHeight <= 0) return box;
    if (logicalWidth == targetWidth && logicalHeight == targetHeight) return box;
    const float sx = static_cast<float>(targetWidth) / static_cast<float>(logicalWidth);
    const float sy = static_cast<float>(targetHeight) / static_cast<float>(logicalHeight);
    box.scale = sx < sy ? sx : sy;
    box.offsetX = (static_cast<float>(targetWidth) - static_cast<float>(logicalWidth) * box.scale) * 0.5f;
    box.offsetY = (static_cast<float>(targetHeight) - static_cast<float>(logicalHeight) * box.scale) * 0.5f;
    return box;
}

// The picture's shrink along the long axis of the target, as x and y factors on the projection.
inline void LetterboxAxisScale(int logicalWidth, int logicalHeight, int targetWidth, int targetHeight,
                               float& xScale, float& yScale) {
    xScale = yScale = 1.0f;
    if (logicalWidth <= 0 || logicalHeight <= 0 || targetWidth <= 0 || targetHeight <= 0) return;
    const float sx = static_cast<float>(targetWidth) / static_cast<float>(logicalWidth);
    const float sy = static_cast<float>(targetHeight) / static_cast<float>(logicalHeight);
    if (sx > sy) xScale = sy / sx;
    if (sy > sx) yScale = sx / sy;
}

// The client size of a window of the logical shape in the room the screen has for it: the logical
// size when that fits, else the largest size of the same aspect that does.
inline void FitWindowSize(int logicalWidth, int logicalHeight, int roomWidth, int roomHeight, int& width,
                          int& height) {
    width = logicalWidth;
    height = logicalHeight;
    if (logicalWidth <= 0 || logicalHeight <= 0 || roomWidth <= 0 || roomHeight <= 0) return;
    if (logicalWidth <= roomWidth && logicalHeight <= roomHeight) return;
    const long long w = logicalWidth, h = logicalHeight;
    if (roomWidth * h <= roomHeight * w) {
        width = roomWidth;
        height = static_cast<int>(roomWidth * h / w);
    } else {
        height = roomHeight;
        width = static_cast<int>(roomHeight * w / h);
    }
    if (width < 1) width = 1;
    if (height < 1) height = 1;
}

}  // namespace KES
