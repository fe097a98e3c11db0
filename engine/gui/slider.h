#pragma once
// Sliders: the base slider (a track between two end points with an arrow at each end and a thumb
// between them, stepping and snapping its value), its drawn form from a thirteen-column sheet, and
// the simple slider, a horizontal track with a runner and a value from 0 to 1.
#include <array>
#include <string>

#include "engine/graphics/mesh.h"
#include "engine/gui/progress_bar.h"

namespace KES {

class KC_BASESLIDER : public KC_BASEPROGRESS {
public:
    enum Part { FIRST_ARROW = 0, SECOND_ARROW = 1, THUMB = 2 };
    enum PartState : std::int32_t { IDLE = 0, HOVER = 1, PRESSED = 2 };

    float thumbOffset = 0.0f;  // L: from an arrow's centre to the nearest thumb position
    float minimum = 0.0f;
    float maximum = 100.0f;
    float step = 5.0f;
    float value = 0.0f;
    KS_VECTOR2 startPoint;  // the track's ends relative to the widget's position
    KS_VECTOR2 endPoint;
    float frameWidth = 0.0f;
    std::array<std::int32_t, 3> partStates{};
    std::uint8_t dragging = 0;
    std::array<std::int32_t, 4> screenBox{};  // left, top, right, bottom
    KS_VECTOR2 stepVector;                    // pixels per value unit along the track
    KS_VECTOR2 thumbOffsetVector;             // unit direction times L
    KS_VECTOR2 unitDirection;
    std::array<KS_HIT_SHAPE*, 3> hitShapes{};        // owned circles
    std::array<KS_TRANSFORM3*, 3> partTransforms{};  // owned, under the widget's transform
    KS_CALLBACK* valueChanged = nullptr;             // owned
    float buttonDistance = 1.5f;

    KC_BASESLIDER(int id, float btnDistance, float min, float max, float stepSize, float initial,
                  KS_VECTOR2 start, KS_VECTOR2 end, float frame, float radius);
    ~KC_BASESLIDER() override;

    // Polling of the parts while the pointer is near the track.
    KS_GUI_EVENT* Update() override;
    KS_GUI_EVENT* OnMouseUp() override;
    KS_GUI_EVENT* OnKeyDown() override;
    KS_GUI_EVENT* OnMouseMove() override;
    void OnMoveElsewhere() override;

    void SetRange(float min, float max);
    // Clamped to the range; moves the thumb and calls the value-changed callback.
    virtual void SetValue(float v);

    // Replaces the value-changed callback (ownership passes to the slider).
    void SetValueChanged(KS_CALLBACK* callback);

    // The pointer lies inside the ellipse around the track.
    bool NearTrack() const;

protected:
    // Construction steps 1 and 2: shorten both ends by f / 2, centre the widget between them, place
    // the arrows, the direction and the box.
    void PlaceEnds(float f);

private:
    bool InsidePart(int part) const;
    void ThumbDrag();
    bool HoverCheckPart(int part) { return HoverCheckPart(part, InsidePart(part)); }
    bool HoverCheckPart(int part, bool inside);
    // One arrow's polling; true when the poll ends here.
    bool PollArrow(int part, float delta, bool othersIdle);

    float m_radius;
};

class KC_GUI_SLIDER13 : public KC_BASESLIDER {
public:
    static constexpr int FRAMES = 13;
    enum Sprite { ARROW1, ARROW2, THUMB_SPRITE, START_CAP, END_CAP, MIDDLE, FILL, SPRITES };

    std::string textureName;
    const KS_TEXTURE* texture = nullptr;
    std::array<KC_SPRITE*, SPRITES> sprites{};
    float frameHeight = 0.0f;
    KS_VECTOR2 capOffset;
    KS_VECTOR2 startCapPosition, endCapPosition, middlePosition, fillPosition;
    float middleLength = 0.0f;
    float fillLength = 0.0f;
    std::uint8_t created = 0;

    KC_GUI_SLIDER13(int id, const std::string& textureName, float btnDistance, float min, float max,
                    float stepSize, float initial, KS_VECTOR2 start, KS_VECTOR2 end, float radius);
    ~KC_GUI_SLIDER13() override;

    KS_GUI_EVENT* Update() override;
    void Draw() override;
    KS_GUI_EVENT* OnMouseUp() override;
    KS_GUI_EVENT* OnKeyDown() override;
    KS_GUI_EVENT* OnMouseMove() override;
    void OnMoveElsewhere() override;
    void AcquireResources() override;
    void ReleaseResources() override;
    void ApplyAlpha(float alpha) override;
    void SetValue(float v) override;

private:
    void Create();
    void LayoutFill();
    void ShowPartFrames();
    KS_GUI_EVENT* AfterInput(KS_GUI_EVENT* result);

    std::array<KS_TRANSFORM3, 4> m_ownTransforms;  // start cap, end cap, middle, fill
};

class KC_GUI_SIMPLE_SLIDER : public KC_GUI_OBJECT {
public:
    std::string trackTextureName;
    std::string runnerTextureName;
    float runnerWidth = 0.0f, runnerHeight = 0.0f;
    float trackWidth = 0.0f, trackHeight = 0.0f;
    KC_SPRITE* trackSprite = nullptr;   // owned; on trackTransform
    KC_SPRITE* runnerSprite = nullptr;  // owned; on runnerTransform, under the track's
    KS_HIT_SHAPE* hitShape = nullptr;   // the runner's rectangle
    float travel = 0.0f;
    float value = 0.0f;
    std::uint8_t dragging = 0;
    KS_TRANSFORM3 trackTransform;
    KS_TRANSFORM3 runnerTransform;

    KC_GUI_SIMPLE_SLIDER(int id, const std::string& trackTexture, const std::string& runnerTexture);
    ~KC_GUI_SIMPLE_SLIDER() override;

    void Draw() override;
    KS_GUI_EVENT* OnMouseUp() override;
    KS_GUI_EVENT* OnKeyDown() override;
    KS_GUI_EVENT* OnMouseMove() override;
    void AcquireResources() override;
    void ReleaseResources() override;
    void ApplyAlpha(float alpha) override;

    // Ends on a whole pixel of the track.
    void SetValue(float v);
    void SetValueFromX(int x);

private:
    void DeleteParts();

    const KS_TEXTURE* m_trackTexture = nullptr;
    const KS_TEXTURE* m_runnerTexture = nullptr;
};

}  // namespace KES
