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

}  // namespace KES
