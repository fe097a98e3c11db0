/*
 * Turns pointer input into a value on a straight track and places the parts to match. In the base
 * slider PlaceEnds fixes the ends, SetRange derives pixels per unit from them, and SetValue clamps
 * the value and moves the thumb, so they build on each other in that order. Input comes through
 * the event methods or through the polling Update; both share the part states and the event. The
 * thirteen-column slider runs the base input, then refreshes its sprites from the outcome. The
 * simple slider stands apart, with a value from 0 to 1 and its own transforms.
 */
#include "engine/gui/slider.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/graphics/texture_binding.h"

namespace KES {

namespace {

KS_VECTOR2 Add(KS_VECTOR2 a, KS_VECTOR2 b) {
    return {a.x + b.x, a.y + b.y};
}
KS_VECTOR2 Sub(KS_VECTOR2 a, KS_VECTOR2 b) {
    return {a.x - b.x, a.y - b.y};
}
KS_VECTOR2 Mul(KS_VECTOR2 a, float k) {
    return {a.x * k, a.y * k};
}
float Length(KS_VECTOR2 a) {
    return std::hypot(a.x, a.y);
}
// A zero vector comes back unchanged instead of dividing by zero, so coinciding ends give a zero
// direction.
KS_VECTOR2 Unit(KS_VECTOR2 a) {
    const float n = Length(a);
    return n > 0.0f ? Mul(a, 1.0f / n) : a;
}
KS_VECTOR2 PositionOf(const KS_TRANSFORM3* t) {
    return {t->position.x, t->position.y};
}
// Leaves z as it is.
void Place(KS_TRANSFORM3* t, KS_VECTOR2 p) {
    t->position.x = p.x;
    t->position.y = p.y;
}

bool KeyWentDown() {
    return GuiKeyState(KEY_LEFT_BUTTON) == KEY_WENT_DOWN;
}
bool KeyWentUp() {
    return GuiKeyState(KEY_LEFT_BUTTON) == KEY_WENT_UP;
}

}  // namespace

// --- Base slider ---

KC_BASESLIDER::KC_BASESLIDER(int id, float btnDistance, float min, float max, float stepSize, float initial,
                             KS_VECTOR2 start, KS_VECTOR2 end, float frame, float radius)
    : KC_BASEPROGRESS(id),
      step(stepSize),
      value(initial),
      startPoint(start),
      endPoint(end),
      frameWidth(frame),
      buttonDistance(btnDistance),
      m_radius(radius) {
    // The hit circles sit on the part transforms, so moving a part moves its hit area too. The
    // transforms must exist before PlaceEnds writes to them.
    for (int i = 0; i < 3; ++i) {
        partTransforms[i] = new KS_TRANSFORM3;
        partTransforms[i]->parent = transform;
        hitShapes[i] = new KS_HIT_SHAPE(KS_HIT_SHAPE::CIRCLE, radius, 0.0f, partTransforms[i]);
    }
    PlaceEnds(frame);
    thumbOffset = buttonDistance * frame;
    // The thumb offset has to be set by now, since SetRange subtracts it from the track. SetRange
    // ends in the virtual SetValue, which during this constructor is the base version, so no
    // derived sprite is touched.
    SetRange(min, max);
}

KC_BASESLIDER::~KC_BASESLIDER() {
    // The shapes hold pointers to the transforms and go first.
    for (int i = 0; i < 3; ++i) {
        delete hitShapes[i];
        delete partTransforms[i];
    }
    delete valueChanged;
}

// The slider owns the callback and deletes the old one first, so the new one must be null or a
// different object.
void KC_BASESLIDER::SetValueChanged(KS_CALLBACK* callback) {
    delete valueChanged;
    valueChanged = callback;
}

// Pulls both ends inward by half of f, moves the widget to the track's middle and keeps the ends
// relative to it. Ends (100, 50) and (300, 50) with f = 20 become 110 and 290; the widget moves by
// (200, 50) and the ends are stored as (-90, 0) and (90, 0). A further call shortens the track
// again, but leaves the widget in place because the middle is then 0.
void KC_BASESLIDER::PlaceEnds(float f) {
    const KS_VECTOR2 d = Mul(Unit(Sub(endPoint, startPoint)), f / 2.0f);
    startPoint = Add(startPoint, d);
    endPoint = Sub(endPoint, d);
    const KS_VECTOR2 mid = Mul(Add(startPoint, endPoint), 0.5f);
    transform->position.x += mid.x;
    transform->position.y += mid.y;
    startPoint = Sub(startPoint, mid);
    endPoint = Sub(endPoint, mid);
    Place(partTransforms[FIRST_ARROW], startPoint);
    Place(partTransforms[SECOND_ARROW], endPoint);
    unitDirection = Unit(Sub(endPoint, startPoint));
    const int r = static_cast<int>(m_radius);
    screenBox = {static_cast<int>(std::min(startPoint.x, endPoint.x)) - r,
                 static_cast<int>(std::min(startPoint.y, endPoint.y)) - r,
                 static_cast<int>(std::max(startPoint.x, endPoint.x)) + r,
                 static_cast<int>(std::max(startPoint.y, endPoint.y)) + r};
}

void KC_BASESLIDER::SetRange(float min, float max) {
    minimum = min;
    maximum = max;
    const KS_VECTOR2 d =
        Sub(PositionOf(partTransforms[SECOND_ARROW]), PositionOf(partTransforms[FIRST_ARROW]));
    const float length = Length(d);
    // k is pixels per unit of value. A track of 180 with a thumb offset of 20 leaves 140, so the
    // range 0 to 10 gives 14. An empty range gets 0 instead of a division by zero, which rests the
    // thumb at the start.
    const float k = (min == max) ? 0.0f : (length - 2.0f * thumbOffset) / std::fabs(max - min);
    const KS_VECTOR2 u = Unit(d);
    thumbOffsetVector = Mul(u, thumbOffset);
    stepVector = Mul(u, k);
    // Clamps the old value to the new range and moves the thumb; it also fires the value callback.
    SetValue(value);
}

// Clamps but doesn't snap to the step. The callback fires on each call, even when the value is
// unchanged. With the ends at -90 and 90, an offset of 20 and 14 pixels per unit, value 5 puts the
// thumb at -90 + 20 + 70 = 0, the middle.
void KC_BASESLIDER::SetValue(float v) {
    value = v;
    if (value > maximum) value = maximum;
    if (value < minimum) value = minimum;
    Place(partTransforms[THUMB], Add(Add(PositionOf(partTransforms[FIRST_ARROW]), thumbOffsetVector),
                                     Mul(stepVector, value - minimum)));
    if (valueChanged) InvokeCallback(valueChanged);
}

bool KC_BASESLIDER::NearTrack() const {
    const KS_TRANSFORM3 world = transform->GetWorld();
    const KS_VECTOR2 origin{world.position.x, world.position.y};
    const KS_VECTOR2 a = Add(startPoint, origin), b = Add(endPoint, origin);
    const KS_VECTOR2 p = GuiPointer();
    const float ab = Length(Sub(a, b));
    // The pointer is near when its distances to both ends add up to at most 5 percent more than
    // the track, which is an ellipse around it. For a length of 200 the sum may reach 210: about
    // 32 pixels to the side at the middle, but 5 beyond an end.
    return Length(Sub(a, p)) + Length(Sub(b, p)) - ab <= 0.05f * ab;
}

bool KC_BASESLIDER::InsidePart(int part) const {
    return hitShapes[part]->HitTest(lastMouseX, lastMouseY);
}

// Follows the pointer along the track and derives the value from the thumb's place. The value is
// written directly, so the value callback stays silent until SetValue runs at the end of the drag.
void KC_BASESLIDER::ThumbDrag() {
    event.code = GUI_CHANGED;
    const KS_TRANSFORM3 firstWorld = partTransforms[FIRST_ARROW]->GetWorld();
    const KS_VECTOR2 v{lastMouseX - firstWorld.position.x, lastMouseY - firstWorld.position.y};
    const KS_VECTOR2 first = PositionOf(partTransforms[FIRST_ARROW]);
    const KS_VECTOR2 d = Sub(PositionOf(partTransforms[SECOND_ARROW]), first);
    // Projects the pointer onto the track, so sideways movement doesn't count; behind the first
    // arrow the result is held at 0.
    const float t = std::max(0.0f, Length(v) * std::cos(AngleBetween(d, v)));
    const KS_VECTOR2 thumb = Add(first, Mul(unitDirection, t));
    Place(partTransforms[THUMB], thumb);
    const float k = Length(stepVector);
    // An empty range (k 0) has only one value; a step below 1 has no whole step to snap to.
    float snapped = k > 0.0f ? std::floor((Length(Sub(thumb, first)) - thumbOffset) / k + minimum) : minimum;
    const long long whole = static_cast<long long>(step);
    // Cuts the value down to a multiple of the step. With 14 pixels per unit, offset 20, minimum 0
    // and step 2, a thumb 100 from the arrow gives 80 / 14 = 5.7, floored to 5 and cut to 4. The
    // thumb itself stays under the pointer until the drag ends.
    if (whole != 0) snapped -= static_cast<float>(static_cast<long long>(snapped) % whole);
    value = snapped;
    // Within one step of an end the value jumps to that end and the thumb is held there, so it
    // can't be dragged over an arrow. With maximum 10 and step 2, a value of 9 becomes 10.
    if (value > maximum - step) {
        value = maximum;
        Place(partTransforms[THUMB], Sub(PositionOf(partTransforms[SECOND_ARROW]), thumbOffsetVector));
    } else if (value < minimum + step) {
        value = minimum;
        Place(partTransforms[THUMB], Add(first, thumbOffsetVector));
    }
}

// Moves a part between idle and hovered and returns whether it changed. A pressed part is left
// alone, so a held thumb keeps its state when the pointer slips off its circle.
bool KC_BASESLIDER::HoverCheckPart(int part, bool inside) {
    if (partStates[part] == IDLE && inside) {
        partStates[part] = HOVER;
        event.code = GUI_ENTER;
        return true;
    }
    if (partStates[part] == HOVER && !inside) {
        partStates[part] = IDLE;
        event.code = GUI_LEAVE;
        dragging = 0;
        return true;
    }
    return false;
}

KS_GUI_EVENT* KC_BASESLIDER::OnMouseMove() {
    event.code = GUI_NONE;
    const bool near = NearTrack();
    hot = near ? 1 : 0;
    if (near) {
        // The event has room for one code, so the first change ends the loop and other parts wait
        // for the next move.
        for (int part : {FIRST_ARROW, SECOND_ARROW, THUMB})
            if (HoverCheckPart(part)) break;
        if (event.code != GUI_NONE) return &event;
        if (partStates[THUMB] == PRESSED && dragging) ThumbDrag();
    } else if (partStates[THUMB] == PRESSED) {
        // Leaving the track ends the drag as a release would: SetValue moves the thumb from the
        // pointer to the snapped value and fires the callback.
        dragging = 0;
        partStates[THUMB] = HOVER;
        SetValue(value);
        event.code = GUI_CHANGED;
    }
    return Report();
}

void KC_BASESLIDER::OnMoveElsewhere() {
    event.code = GUI_NONE;
    // A hovered part can only leave; a held thumb stays held until its release.
    const KS_VECTOR2 p = GuiPointer();
    for (int part : {FIRST_ARROW, SECOND_ARROW, THUMB})
        if (partStates[part] == HOVER && hitShapes[part])
            HoverCheckPart(part, hitShapes[part]->HitTest(p.x, p.y));
    if (!NearTrack()) hot = 0;
}

KS_GUI_EVENT* KC_BASESLIDER::OnKeyDown() {
    event.code = GUI_NONE;
    // Both hot and the hovered state come from an earlier mouse move, so a press without one does
    // nothing.
    if (!hot || !KeyWentDown()) return nullptr;
    for (int part : {FIRST_ARROW, SECOND_ARROW, THUMB}) {
        if (partStates[part] != HOVER) continue;
        partStates[part] = PRESSED;
        dragging = 1;
        event.code = GUI_PRESS;
        InvokeCallback(onPress);
        break;
    }
    return Report();
}

KS_GUI_EVENT* KC_BASESLIDER::OnMouseUp() {
    event.code = GUI_NONE;
    if (!KeyWentUp()) return nullptr;
    if (partStates[FIRST_ARROW] == PRESSED || partStates[SECOND_ARROW] == PRESSED) {
        const int part = partStates[FIRST_ARROW] == PRESSED ? FIRST_ARROW : SECOND_ARROW;
        SetValue(part == FIRST_ARROW ? value - step : value + step);
        partStates[part] = HOVER;
    } else if (partStates[THUMB] == PRESSED) {
        // The value was already set by the drag; this puts the thumb on it and fires the callback.
        SetValue(value);
        partStates[THUMB] = HOVER;
    } else {
        return nullptr;
    }
    event.code = GUI_CHANGED;
    dragging = 0;
    InvokeCallback(onClick);
    return &event;
}

// Runs one arrow for this poll and returns true when it has claimed the poll, so Update skips the
// other parts. Entering and leaving return false, and the parts after it are still polled.
bool KC_BASESLIDER::PollArrow(int part, float delta, bool othersIdle) {
    const bool inside = InsidePart(part);
    switch (partStates[part]) {
        case IDLE:
            // Requiring the others to be idle keeps two overlapping parts from being hovered
            // together.
            if (inside && othersIdle) {
                partStates[part] = HOVER;
                event.code = GUI_ENTER;
            }
            return false;
        case HOVER:
            if (!inside) {
                partStates[part] = IDLE;
                event.code = GUI_LEAVE;
                dragging = 0;
            } else if (KeyWentDown()) {
                partStates[part] = PRESSED;
                event.code = GUI_PRESS;
                dragging = 1;
                return true;
            }
            return false;
        case PRESSED:
            if (KeyWentUp()) {
                dragging = 0;
                partStates[part] = HOVER;
                // A release away from the arrow cancels the step.
                if (inside) {
                    SetValue(value + delta);
                    event.code = GUI_CHANGED;
                }
            }
            // While the arrow is held the poll stays claimed, and the caller then gets an event
            // whose code is GUI_NONE.
            return true;
    }
    return false;
}

KS_GUI_EVENT* KC_BASESLIDER::Update() {
    event.code = GUI_NONE;
    // Away from the track nothing is polled, and the part states stay as they were.
    if (!NearTrack()) return nullptr;
    if (PollArrow(FIRST_ARROW, -step, partStates[SECOND_ARROW] == IDLE && partStates[THUMB] == IDLE))
        return &event;
    if (PollArrow(SECOND_ARROW, step, partStates[THUMB] == IDLE)) return &event;
    const bool inside = InsidePart(THUMB);
    switch (partStates[THUMB]) {
        case IDLE:
            if (inside) {
                partStates[THUMB] = HOVER;
                event.code = GUI_ENTER;
            }
            break;
        case HOVER:
            if (!inside) {
                partStates[THUMB] = IDLE;
                event.code = GUI_LEAVE;
                dragging = 0;
            } else if (KeyWentDown()) {
                partStates[THUMB] = PRESSED;
                event.code = GUI_PRESS;
                dragging = 1;
            }
            break;
        case PRESSED:
            // The drag comes before the release check, so the last pointer position still counts
            // when both fall in one poll.
            if (dragging) ThumbDrag();
            if (KeyWentUp()) {
                dragging = 0;
                partStates[THUMB] = HOVER;
                SetValue(value);
                event.code = GUI_CHANGED;
            }
            return &event;
    }
    return Report();
}

// --- Thirteen-column slider ---

KC_GUI_SLIDER13::KC_GUI_SLIDER13(int id, const std::string& name, float btnDistance, float min, float max,
                                 float stepSize, float initial, KS_VECTOR2 start, KS_VECTOR2 end,
                                 float radius)
    : KC_BASESLIDER(id, btnDistance, min, max, stepSize, initial, start, end,
                    // The sheet is not loaded yet: the default texture stands in for it.
                    UnboundTexture() ? static_cast<float>(UnboundTexture()->width / FRAMES) : 1.0f, radius),
      textureName(name) {
    kind = GUI_KIND_SLIDER13;
    for (KS_TRANSFORM3& t : m_ownTransforms) t.parent = transform;
}

KC_GUI_SLIDER13::~KC_GUI_SLIDER13() {
    ReleaseWidgetTexture(texture);
    // The sprites use transforms the base class deletes; this destructor runs before the base's,
    // so they are gone by then.
    for (KC_SPRITE* s : sprites) delete s;
}

// Being virtual, this also runs for the base's arrow steps, range changes and finished drags,
// which keeps the fill up to the thumb.
void KC_GUI_SLIDER13::SetValue(float v) {
    KC_BASESLIDER::SetValue(v);
    LayoutFill();
}

// Builds the sprites once the real sheet is bound, since the frame width and the places derived
// from it depend on its size.
void KC_GUI_SLIDER13::Create() {
    const float fw = static_cast<float>(texture->width / FRAMES);
    frameHeight = static_cast<float>(texture->height);
    frameWidth = fw;
    thumbOffset = fw * buttonDistance;
    PlaceEnds(fw);
    const KS_VECTOR2 p1 = PositionOf(partTransforms[FIRST_ARROW]);
    const KS_VECTOR2 p2 = PositionOf(partTransforms[SECOND_ARROW]);
    const KS_VECTOR2 u = unitDirection;
    // With the ends at -90 and 90, frames 20 wide and a button distance of 1, the caps are centred
    // at -80 and 80 and the middle is 140 long, so it meets both caps at -70 and 70.
    capOffset = Mul(u, fw * buttonDistance);
    startCapPosition = Sub(Add(p1, capOffset), Mul(u, fw / 2.0f));
    endCapPosition = Add(Sub(p2, capOffset), Mul(u, fw / 2.0f));
    middlePosition = Mul(Add(p1, p2), 0.5f);
    middleLength = Length(Sub(Sub(p2, p1), Mul(capOffset, 2.0f)));

    // Arrows and thumb are drawn on the base's part transforms and follow them without further
    // work; caps, middle and fill have their own.
    KS_TRANSFORM3* placements[SPRITES] = {
        partTransforms[FIRST_ARROW], partTransforms[SECOND_ARROW], partTransforms[THUMB], &m_ownTransforms[0],
        &m_ownTransforms[1],         &m_ownTransforms[2],          &m_ownTransforms[3]};
    for (int i = 0; i < SPRITES; ++i) {
        sprites[i] = new KC_SPRITE(texture, placements[i]);
        SetQuadCorners(sprites[i]->vertices, fw, frameHeight);
    }
    Place(&m_ownTransforms[0], startCapPosition);
    Place(&m_ownTransforms[1], endCapPosition);
    Place(&m_ownTransforms[2], middlePosition);
    sprites[START_CAP]->SetFrame(FRAMES, 9);
    sprites[END_CAP]->SetFrame(FRAMES, 11);
    SetQuadCorners(sprites[MIDDLE]->vertices, fw, middleLength);
    SetQuadUV(sprites[MIDDLE]->vertices, 0.0f, 0.0f, 1.0f, 1.0f);
    sprites[MIDDLE]->TileTexture();
    // The shift to column 10 adds to the coordinates, so it comes after they are set and tiled.
    ShiftMeshUV(sprites[MIDDLE]->vertices, 4, 10.0f / FRAMES, 0.0f);
    constexpr KS_RENDER_STATE WRAP_BOTH = 3u << RS_ADDRESS_SHIFT;
    // The fill repeats along the track like the middle, so it wraps the same way.
    for (int i : {THUMB_SPRITE, MIDDLE, FILL}) sprites[i]->renderState |= WRAP_BOTH;
    // LayoutFill gives the fill another pivot, at the end where it starts.
    for (int i = 0; i < SPRITES; ++i)
        if (i != FILL) sprites[i]->SetHotSpot(HS_MID, 0.0f, 0.0f);

    const KS_VECTOR2 a1 = p1;
    const KS_VECTOR2 a2 = p2;
    const float pi = std::numbers::pi_v<float>;
    // An arc cosine covers only half a turn, so the y direction picks the half. Downward gives pi
    // / 2 and upward 3 pi / 2; a track running right gives 2 pi, the same as no rotation.
    const float theta = a2.y > a1.y ? std::acos(u.x) : pi + std::acos(-u.x);
    for (int i = 0; i < SPRITES; ++i) sprites[i]->transform->rotation.z = theta;
    // The middle and the fill have their length along the quad's height, so they turn a quarter
    // less than the other sprites.
    sprites[MIDDLE]->transform->rotation.z = theta - pi / 2.0f;
    sprites[FILL]->transform->rotation.z = theta - pi / 2.0f;
    // The ends and the thumb offset have changed since the constructor, so pixels per unit, thumb
    // and fill are worked out again.
    SetRange(minimum, maximum);
    ShowPartFrames();
}

// Stretches the fill from the inner end of the start cap to the thumb. With that end at -70 and
// the thumb at 0 it is 70 long; at the minimum it has no length.
void KC_GUI_SLIDER13::LayoutFill() {
    if (!created || !sprites[FILL]) return;
    const KS_VECTOR2 start = Add(PositionOf(partTransforms[FIRST_ARROW]), capOffset);
    fillPosition = start;
    fillLength = Length(Sub(PositionOf(partTransforms[THUMB]), start));
    KC_SPRITE* fill = sprites[FILL];
    SetQuadCorners(fill->vertices, frameWidth, fillLength);
    fill->SetHotSpot(HS_MU, 0.0f, 0.0f);
    // Resetting the coordinates on each call keeps the column shift below from adding up.
    SetQuadUV(fill->vertices, 0.0f, 0.0f, 1.0f, 1.0f);
    fill->TileTexture();
    ShiftMeshUV(fill->vertices, 4, 12.0f / FRAMES, 0.0f);
    Place(fill->transform, start);
    SetVertexAlpha(fill->vertices, 4, alpha);
}

void KC_GUI_SLIDER13::ShowPartFrames() {
    if (!created) return;
    // The part state is added to the part's first column, 0, 3 or 6, so the numbering of the
    // states must match the order of the columns.
    sprites[ARROW1]->SetFrame(FRAMES, partStates[FIRST_ARROW]);
    sprites[ARROW2]->SetFrame(FRAMES, 3 + partStates[SECOND_ARROW]);
    sprites[THUMB_SPRITE]->SetFrame(FRAMES, 6 + partStates[THUMB]);
}

// A drag moves the thumb without SetValue, and hovering changes only states, so fill and frames
// are refreshed here whenever an event was reported.
KS_GUI_EVENT* KC_GUI_SLIDER13::AfterInput(KS_GUI_EVENT* result) {
    if (result && result->code != GUI_NONE) {
        LayoutFill();
        ShowPartFrames();
    }
    return result;
}

KS_GUI_EVENT* KC_GUI_SLIDER13::Update() {
    return AfterInput(KC_BASESLIDER::Update());
}
KS_GUI_EVENT* KC_GUI_SLIDER13::OnMouseUp() {
    return AfterInput(KC_BASESLIDER::OnMouseUp());
}
KS_GUI_EVENT* KC_GUI_SLIDER13::OnKeyDown() {
    return AfterInput(KC_BASESLIDER::OnKeyDown());
}
KS_GUI_EVENT* KC_GUI_SLIDER13::OnMouseMove() {
    return AfterInput(KC_BASESLIDER::OnMouseMove());
}
void KC_GUI_SLIDER13::OnMoveElsewhere() {
    KC_BASESLIDER::OnMoveElsewhere();
    // The base returns nothing here but leaves its code in the event, which is enough to tell
    // whether a part changed.
    AfterInput(&event);
}

void KC_GUI_SLIDER13::Draw() {
    if (!created || !visible) return;
    // Back to front: the fill covers the middle, and the arrows and thumb lie on top.
    for (int i : {START_CAP, END_CAP, MIDDLE, FILL, ARROW1, ARROW2, THUMB_SPRITE}) sprites[i]->Draw();
}

void KC_GUI_SLIDER13::AcquireResources() {
    if (!RetakeWidgetTexture(texture, textureName)) return;
    if (!created) {
        // Set before Create because LayoutFill and ShowPartFrames, which it calls, do nothing
        // while this is 0.
        created = 1;
        Create();
    } else {
        // The layout is kept on a later acquire; only the texture changes.
        for (KC_SPRITE* s : sprites) s->SwapTexture(texture);
    }
    ApplyAlpha(alpha);
}

void KC_GUI_SLIDER13::ReleaseResources() {
    ReleaseWidgetTexture(texture);
    if (texture)
        for (KC_SPRITE* s : sprites)
            if (s) s->SwapTexture(texture);
}

void KC_GUI_SLIDER13::ApplyAlpha(float value) {
    for (KC_SPRITE* s : sprites)
        if (s) SetVertexAlpha(s->vertices, 4, value);
}

// --- Simple slider ---

KC_GUI_SIMPLE_SLIDER::KC_GUI_SIMPLE_SLIDER(int id, const std::string& trackTexture,
                                           const std::string& runnerTexture)
    : KC_GUI_OBJECT(id), trackTextureName(trackTexture), runnerTextureName(runnerTexture) {
    trackTransform.parent = transform;
    // The runner hangs under the track, so its x counts from the track's centre.
    runnerTransform.parent = &trackTransform;
}

KC_GUI_SIMPLE_SLIDER::~KC_GUI_SIMPLE_SLIDER() {
    ReleaseWidgetTexture(m_trackTexture);
    ReleaseWidgetTexture(m_runnerTexture);
    DeleteParts();
}

// Clears the pointers too, so it can run again and AcquireResources sees that the parts are gone.
void KC_GUI_SIMPLE_SLIDER::DeleteParts() {
    delete trackSprite;
    delete runnerSprite;
    delete hitShape;
    trackSprite = nullptr;
    runnerSprite = nullptr;
    hitShape = nullptr;
}

void KC_GUI_SIMPLE_SLIDER::AcquireResources() {
    // The result is kept instead of returning at once, so the track texture is retaken even if the
    // runner's fails.
    const bool runner = RetakeWidgetTexture(m_runnerTexture, runnerTextureName) != nullptr;
    if (!RetakeWidgetTexture(m_trackTexture, trackTextureName) || !runner) return;
    if (trackSprite && runnerSprite && hitShape) {
        trackSprite->SwapTexture(m_trackTexture);
        runnerSprite->SwapTexture(m_runnerTexture);
    } else {
        DeleteParts();
        // The texture holds the empty track on the left and the filled one on the right, so 400
        // pixels make a track 200 wide.
        trackWidth = static_cast<float>(m_trackTexture->width) / 2.0f;
        trackHeight = static_cast<float>(m_trackTexture->height);
        trackSprite = new KC_SPRITE(m_trackTexture, &trackTransform);
        SetQuadCorners(trackSprite->vertices, trackWidth, trackHeight);
        trackSprite->SetHotSpot(HS_MID, 0.0f, 0.0f);
        runnerSprite = new KC_SPRITE(m_runnerTexture, &runnerTransform);
        runnerSprite->SetHotSpot(HS_MID, 0.0f, 0.0f);
        runnerWidth = runnerSprite->Width();
        runnerHeight = runnerSprite->Height();
        // The runner's centre can move this far: a track of 200 and a runner of 20 leave 180.
        travel = trackWidth - runnerWidth;
        hitShape = new KS_HIT_SHAPE(KS_HIT_SHAPE::RECTANGLE, runnerWidth, runnerHeight, &runnerTransform);
        // A value set before the sprites existed was just stored; this places the runner for it.
        SetValue(value);
    }
    ApplyAlpha(alpha);
}

void KC_GUI_SIMPLE_SLIDER::ReleaseResources() {
    ReleaseMeshTexture(m_trackTexture, trackSprite);
    ReleaseMeshTexture(m_runnerTexture, runnerSprite);
}

void KC_GUI_SIMPLE_SLIDER::ApplyAlpha(float a) {
    if (trackSprite) SetVertexAlpha(trackSprite->vertices, 4, a);
    if (runnerSprite) SetVertexAlpha(runnerSprite->vertices, 4, a);
}

void KC_GUI_SIMPLE_SLIDER::SetValueFromX(int x) {
    if (!trackSprite) return;
    // A runner as wide as the track has no room to move: it rests in the middle at value 0.
    if (travel <= 0.0f) {
        value = 0.0f;
        runnerTransform.position = {0.0f, 0.0f, 0.0f};
        return;
    }
    // The leftmost place of the runner's centre, not the track's edge. With the track at 500 and a
    // travel of 180 it is 410; x = 455 then gives 45 / 180 = 0.25 and a runner at -45.
    const float left = trackTransform.GetWorld().position.x - travel / 2.0f;
    const float clamped =
        static_cast<float>(static_cast<int>(std::clamp(static_cast<float>(x), left, left + travel)));
    value = (clamped - left) / travel;
    runnerTransform.position = {value * travel - travel / 2.0f, 0.0f, 0.0f};
}

void KC_GUI_SIMPLE_SLIDER::SetValue(float v) {
    value = v;
    if (!trackSprite) return;
    const float left = trackTransform.GetWorld().position.x - travel / 2.0f;
    // Going through a whole pixel clamps the value and can change it slightly: 0.333 of 180 from
    // 410 is 469.94, cut to 469, which reads back as about 0.328.
    SetValueFromX(static_cast<int>(left + travel * v));
}

KS_GUI_EVENT* KC_GUI_SIMPLE_SLIDER::OnKeyDown() {
    event.code = GUI_NONE;
    // A press on the runner starts the drag; one on the bare track doesn't.
    if (hitShape && hitShape->HitTest(lastMouseX, lastMouseY)) {
        dragging = 1;
        event.code = GUI_PRESS;
    }
    return Report();
}

KS_GUI_EVENT* KC_GUI_SIMPLE_SLIDER::OnMouseMove() {
    event.code = GUI_NONE;
    if (dragging) {
        // Once started, the drag goes on even off the runner, whose centre jumps to the pointer's
        // x.
        SetValueFromX(static_cast<int>(lastMouseX));
        event.code = GUI_DRAG;
    }
    return Report();
}

KS_GUI_EVENT* KC_GUI_SIMPLE_SLIDER::OnMouseUp() {
    event.code = GUI_NONE;
    if (dragging) {
        dragging = 0;
        event.code = GUI_CLICK;
    }
    return Report();
}

void KC_GUI_SIMPLE_SLIDER::Draw() {
    if (!visible || !trackSprite) return;
    KS_VERTEX3* q = trackSprite->vertices;
    // One quad draws both pictures: first the whole empty track, then the filled part over it.
    SetQuadUV(q, 0.0f, 0.0f, 0.5f, 1.0f);
    trackSprite->Draw();
    const float left = trackTransform.GetWorld().position.x - trackWidth / 2.0f;
    const float runnerX = runnerTransform.GetWorld().position.x;
    // The filled share ends at the runner's centre. With the track's edge at 400, a width of 200
    // and the runner at 455 it is 0.275, so the quad is 55 wide and u ends at 0.6375.
    const float f = trackWidth > 0.0f ? std::clamp((runnerX - left) / trackWidth, 0.0f, 1.0f) : 0.0f;
    // Same pivot as the full quad, so the filled part starts at the track's left edge.
    SetQuadCorners(q, trackWidth * f, trackHeight);
    SetQuadUV(q, 0.5f, 0.0f, 0.5f + f * 0.5f, 1.0f);
    trackSprite->Draw();
    // The next draw sets only the texture coordinates for its first pass, so the full size is
    // restored here.
    SetQuadCorners(q, trackWidth, trackHeight);
    runnerSprite->Draw();
}

}  // namespace KES
