#pragma once
// Turns the pages of a paged list: a press inside the slide rectangle starts a drag that moves the
// list's transform along its axis, and the release decides (by distance, press time and pointer
// position) whether to glide to the next or previous page or back to the current one. Page moves
// are transform tweens at a fixed speed.
#include <cstdint>
#include <vector>

#include "engine/core/callback.h"
#include "engine/core/geometry.h"
#include "engine/core/scheduler.h"

// What the slide effect tells its owner (the list).
class KCSlideEffectDelegate {
public:
    // A press started a drag.
    virtual void OnSlideBegin() = 0;
    // A page tween ended on this page (always a valid page).
    virtual void OnPageChanged(int page) = 0;

protected:
    ~KCSlideEffectDelegate() = default;
};

class KCSlideEffect : public KES::KC_BASE {
public:
    enum TurnType : int { SLIDE_HORIZONTAL = 0, SLIDE_VERTICAL = 1, MOMENTAL = 2 };

    static constexpr float SPEED = 1500.0f;         // pixels per second
    static constexpr float SNAP_DISTANCE = 100.0f;  // shorter drags return to the current page
    static constexpr double FLICK_SECONDS = 0.5;    // quicker releases turn by direction
    static constexpr float CLICK_TOLERANCE = 4.0f;  // shorter movements are clicks, not drags

    struct Rect {
        float x0 = 0.0f;
        float y0 = 0.0f;
        float x1 = 0.0f;
        float y1 = 0.0f;
    };

    KES::KC_BASE_MANAGER tweens;  // the running page tween
    bool dragEnabled = true;
    int turnType = SLIDE_HORIZONTAL;
    int pageCount = 1;
    float speed = SPEED;
    Rect slideRect{412.0f, 284.0f, 612.0f, 484.0f};  // screen pixels
    KES::KS_VECTOR2 pageOffset{1024.0f, 768.0f};
    KCSlideEffectDelegate* delegate = nullptr;
    KES::KS_TRANSFORM3* target = nullptr;  // not owned

    KCSlideEffect();
    // Copies the settings, the page state and the positions; no running tween, and the copy's
    // page-reached callback calls the copy.
    KCSlideEffect(const KCSlideEffect& other);
    KCSlideEffect& operator=(const KCSlideEffect& other);
    ~KCSlideEffect() override;

    int HandleMessage(int code, float a, float b, float c, void* data) override;

    // False (nothing done) for a page outside 0 .. page count - 1.
    bool GoToPage(int page);
    // The drag limits from the slide rectangle; the list calls it after reading its settings.
    void UpdateLimits();
    // One position per page from the target's present transform; called whenever the page count
    // or the list's position changes.
    void RebuildPagePositions();

    void OnPress();
    void OnDrag();
    // Whether the release ended a drag (and not a click).
    bool OnRelease();

    bool Pressed() const { return m_pressed; }
    bool TweenRunning() const { return !tweens.Empty(); }
    int CurrentPage() const { return m_currentPage; }
    int TargetPage() const { return m_targetPage; }
    float LeftLimit() const { return m_leftLimit; }
    float RightLimit() const { return m_rightLimit; }
    const std::vector<KES::KS_TRANSFORM3>& PagePositions() const { return m_pagePositions; }

private:
    static int OnPageReached(void* self);
    void StopTween();

    KES::KS_CALLBACK m_pageReached;
    bool m_pressed = false;
    int m_currentPage = 0;
    int m_targetPage = 0;
    int m_lastX = 0;
    int m_lastY = 0;
    std::uint32_t m_pressMs = 0;
    KES::KS_VECTOR3 m_pressPosition;  // where the target stood at the press
    std::vector<KES::KS_TRANSFORM3> m_pagePositions;
    float m_leftLimit = 0.0f;
    float m_rightLimit = 0.0f;
};
