/*
 * Moves a list's transform with the pointer and then glides it to a stored page position. Mouse
 * messages drive press, drag and release; the release picks a page and GoToPage starts a tween,
 * which advances on tick messages and reports through OnPageReached. The current page changes only
 * when a tween arrives, while the target page changes as soon as one starts. The owner has to set
 * the target and rebuild the page positions first, since presses are ignored without them.
 */
#include "engine/gui/slide_effect.h"

#include <cmath>

#include "engine/core/app.h"
#include "engine/core/time.h"
#include "engine/core/timed_actions.h"
#include "engine/platform/input.h"

namespace {

// The frame clock's milliseconds; the raw clock before the engine has made one.
std::uint32_t ClockMs() {
    return KES::g_Clock ? KES::g_Clock->currentTime : KES::timeGetTime();
}

}  // namespace

KCSlideEffect::KCSlideEffect() {
    name = "slide_effect";
    m_pageReached.argument = this;
    m_pageReached.function = &KCSlideEffect::OnPageReached;
    // The target is still null here, so this leaves the list of positions empty.
    RebuildPagePositions();
}

KCSlideEffect::KCSlideEffect(const KCSlideEffect& other) : KES::KC_BASE(other) {
    *this = other;
}

KCSlideEffect& KCSlideEffect::operator=(const KCSlideEffect& other) {
    if (this == &other) return *this;
    KES::KC_BASE::operator=(other);
    // The running tween moves the old target, so it has to go before the target is replaced.
    StopTween();
    dragEnabled = other.dragEnabled;
    turnType = other.turnType;
    pageCount = other.pageCount;
    speed = other.speed;
    slideRect = other.slideRect;
    pageOffset = other.pageOffset;
    delegate = other.delegate;
    target = other.target;
    m_pageReached.argument = this;
    m_pageReached.function = &KCSlideEffect::OnPageReached;
    // The drag stays with the source: a mouse-up reaching the copy must not turn its page.
    m_pressed = false;
    m_currentPage = other.m_currentPage;
    m_targetPage = other.m_targetPage;
    m_lastX = other.m_lastX;
    m_lastY = other.m_lastY;
    m_pressMs = other.m_pressMs;
    m_pressPosition = other.m_pressPosition;
    m_pagePositions = other.m_pagePositions;
    m_leftLimit = other.m_leftLimit;
    m_rightLimit = other.m_rightLimit;
    return *this;
}

KCSlideEffect::~KCSlideEffect() {
    tweens.DeleteAll();
}

int KCSlideEffect::HandleMessage(int code, float, float, float, void*) {
    switch (code) {
        case KES::MSG_TICK:
            tweens.Tick();
            return 0;
        case KES::MSG_MOUSE_DOWN:
            OnPress();
            return 0;
        case KES::MSG_MOUSE_UP:
            // A release counts only after a press that OnPress accepted. The flag is cleared
            // before OnRelease, so the drag is over even when that returns early.
            if (!m_pressed) return 0;
            m_pressed = false;
            return OnRelease() ? KES::RESULT_STOP : 0;
        case KES::MSG_MOUSE_MOVE:
            OnDrag();
            return 0;
        default:
            return 0;
    }
}

void KCSlideEffect::StopTween() {
    tweens.DeleteAll();
}

void KCSlideEffect::UpdateLimits() {
    // The default rectangle from 412 to 612 gives a quarter of 50 and limits of 462 and 562.
    const float quarter = std::fabs(slideRect.x1 - slideRect.x0) / 4.0f;
    m_leftLimit = slideRect.x0 + quarter;
    m_rightLimit = slideRect.x1 - quarter;
}

void KCSlideEffect::RebuildPagePositions() {
    m_pagePositions.clear();
    if (!target) return;
    for (int i = 0; i < pageCount; ++i) {
        // The target's present place is taken as page 0, so the list should stand there when this
        // runs. From x = 0 with an offset of 1024, pages 0, 1 and 2 get x = 0, -1024 and -2048.
        KES::KS_TRANSFORM3 position = *target;
        position.parent = nullptr;
        // Page i lies i offsets beyond page 0, so showing it moves the list back by as much. A
        // vertical list stacks its pages downward and moves along y.
        if (turnType == SLIDE_VERTICAL)
            position.position.y -= static_cast<float>(i) * pageOffset.y;
        else
            position.position.x -= static_cast<float>(i) * pageOffset.x;
        m_pagePositions.push_back(position);
    }
}

void KCSlideEffect::OnPress() {
    if (!dragEnabled || turnType == MOMENTAL || !KES::g_Input || !target) return;
    // Without pages there is nowhere to go back to.
    if (m_pagePositions.empty()) return;
    const int x = KES::g_Input->mouse.x;
    const int y = KES::g_Input->mouse.y;
    const float fx = static_cast<float>(x);
    const float fy = static_cast<float>(y);
    if (!(slideRect.x0 < fx && fx < slideRect.x1 && slideRect.y0 < fy && fy < slideRect.y1)) return;
    m_pressed = true;
    m_lastX = x;
    m_lastY = y;
    m_pressMs = ClockMs();
    m_pressPosition = target->position;
    // A press catches the list in mid-glide. The interrupted tween never reports, so the current
    // page stays the one last reached and the release measures from there.
    StopTween();
    if (delegate) delegate->OnSlideBegin();
}

void KCSlideEffect::OnDrag() {
    if (!m_pressed || !target || !KES::g_Input) return;
    const int x = KES::g_Input->mouse.x;
    const int y = KES::g_Input->mouse.y;
    if (turnType == SLIDE_HORIZONTAL)
        target->position.x += static_cast<float>(x - m_lastX);
    else
        target->position.y += static_cast<float>(y - m_lastY);
    m_lastX = x;
    m_lastY = y;
}

bool KCSlideEffect::OnRelease() {
    // A tween running now was started during the drag by a GoToPage call; it keeps its goal.
    if (TweenRunning() || !target) return false;
    const bool horizontal = turnType == SLIDE_HORIZONTAL;
    if (m_pagePositions.empty()) {
        // The pages went away during the drag: put the list back where the drag took it from.
        const float moved =
            horizontal ? target->position.x - m_pressPosition.x : target->position.y - m_pressPosition.y;
        target->position = m_pressPosition;
        return std::fabs(moved) >= CLICK_TOLERANCE;
    }
    // A page count that shrank below the current page measures from the last page.
    const int last = static_cast<int>(m_pagePositions.size()) - 1;
    const int from = m_currentPage < 0 ? 0 : m_currentPage > last ? last : m_currentPage;
    const KES::KS_VECTOR3& page = m_pagePositions[static_cast<std::size_t>(from)].position;
    const float dx = target->position.x - page.x;
    const float dy = target->position.y - page.y;

    int next = m_currentPage;
    // Dragging left by 150 within 0.3 s gives dx = -150 and turns to the next page. After a slower
    // drag the sign no longer matters: the pointer must be left of the left limit for the next
    // page or right of the right limit for the previous one.
    if (horizontal && std::fabs(dx) >= SNAP_DISTANCE) {
        // Unsigned subtraction keeps the elapsed time right when the millisecond counter wraps.
        const double elapsed = static_cast<double>(ClockMs() - m_pressMs) / 1000.0;
        if (elapsed <= FLICK_SECONDS) {
            next = dx >= 0.0f ? next - 1 : next + 1;
        } else if (KES::g_Input) {
            const float px = static_cast<float>(KES::g_Input->mouse.x);
            if (px < m_leftLimit)
                next += 1;
            else if (px > m_rightLimit)
                next -= 1;
        }
    }
    // A refused page falls back step by step. On page 0 a drag to the right asks for -1, which
    // fails, and the list returns to 0. With current page 4 and three pages left, 4 fails as well
    // and the list goes to page 2.
    if (!GoToPage(next) && !GoToPage(m_currentPage)) GoToPage(from);
    return std::fabs(horizontal ? dx : dy) >= CLICK_TOLERANCE;
}

bool KCSlideEffect::GoToPage(int page) {
    if (page < 0 || page >= pageCount || page >= static_cast<int>(m_pagePositions.size()) || !target)
        return false;
    m_targetPage = page;
    const KES::KS_TRANSFORM3& goal = m_pagePositions[static_cast<std::size_t>(page)];
    float distance = 0.0f;
    if (turnType == SLIDE_HORIZONTAL)
        distance = goal.position.x - target->position.x;
    else if (turnType == SLIDE_VERTICAL)
        distance = goal.position.y - target->position.y;
    // At 1500 pixels per second a full 1024 takes about 0.68 s, and a half-finished drag
    // proportionally less. MOMENTAL leaves the distance at 0, and a speed of 0 or less also gives
    // duration 0.
    const float duration = speed > 0.0f ? std::fabs(distance) / speed : 0.0f;
    // One tween at a time: two would fight over the transform and report their pages out of order.
    StopTween();
    auto* tween = new KES::KC_BOT_TRANSFORM(target, &goal, 0.0f, duration);
    tween->callback = m_pageReached;
    tweens.objects.push_back(tween);
    return true;
}

int KCSlideEffect::OnPageReached(void* self) {
    auto* effect = static_cast<KCSlideEffect*>(self);
    // The target page still belongs to the tween that ended, because GoToPage deletes the previous
    // tween before starting another.
    effect->m_currentPage = effect->m_targetPage;
    if (effect->delegate) effect->delegate->OnPageChanged(effect->m_targetPage);
    return 1;
}
