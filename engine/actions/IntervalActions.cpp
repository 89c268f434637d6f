/*
 * Animates a node's position, scale, rotation, opacity and colour as functions of progress t.
 * startWithTarget runs the base version first and then captures the node's current state; update
 * derives the new value from that state, so it relies on a start having come before. MoveBy and
 * BezierBy also re-read the position in update to stay additive, while the other animations write
 * absolute values and override changes made in between. clone hands on only the constructor
 * settings, so a copy captures its own start values when it is started.
 */
#include "engine/actions/IntervalActions.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/Node.h"

namespace engine {
namespace {

// Exact at the end; eases that overshoot pass t beyond [0, 1] and must be followed.
float lerp(float from, float to, float t) {
    return t == 1.0f ? to : from + (to - from) * t;
}

}  // namespace

// Blends the four points with the Bernstein weights, which sum to 1. At t = 0.5 they are 0.125,
// 0.375, 0.375 and 0.125. A t outside [0, 1] extends the curve past its ends.
Vec2 cubicBezierPoint(const Vec2& p0, const Vec2& c1, const Vec2& c2, const Vec2& p3, float t) {
    const float u = 1.0f - t;
    const float w0 = u * u * u;
    const float w1 = 3.0f * u * u * t;
    const float w2 = 3.0f * u * t * t;
    const float w3 = t * t * t;
    return {w0 * p0.x + w1 * c1.x + w2 * c2.x + w3 * p3.x,
            w0 * p0.y + w1 * c1.y + w2 * c2.y + w3 * p3.y};
}

RefPtr<MoveBy> MoveBy::create(float duration, const Vec2& delta) {
    return makeRef<MoveBy>(duration, delta);
}

void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_start = target->getPosition();
    // Starting out equal makes the first update see no foreign movement.
    m_previous = m_start;
}

void MoveBy::update(float t) {
    // Whatever else moved the node since the last update shifts this move along with it.
    m_start += m_target->getPosition() - m_previous;
    // With a delta of 10 from 0, t = 0.5 writes 5. If something else then moves the node to 8, the
    // next update raises m_start to 3 and t = 1 ends at 13.
    const Vec2 position = m_start + m_delta * t;
    m_target->setPosition(position);
    // Must hold exactly what was written, or the next update would take this action's own step for
    // someone else's and add it again.
    m_previous = position;
}

RefPtr<MoveTo> MoveTo::create(float duration, const Vec2& position) {
    return makeRef<MoveTo>(duration, position);
}

void MoveTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_start = target->getPosition();
}

// Never reads the current position, so movement added by others during the run is overwritten.
void MoveTo::update(float t) {
    m_target->setPosition(lerp(m_start.x, m_end.x, t), lerp(m_start.y, m_end.y, t));
}

RefPtr<ScaleTo> ScaleTo::create(float duration, float scale) {
    return makeRef<ScaleTo>(duration, scale, scale);
}

RefPtr<ScaleTo> ScaleTo::create(float duration, float scaleX, float scaleY) {
    return makeRef<ScaleTo>(duration, scaleX, scaleY);
}

void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_startX = target->getScaleX();
    m_startY = target->getScaleY();
}

void ScaleTo::update(float t) {
    m_target->setScale(lerp(m_startX, m_endX, t), lerp(m_startY, m_endY, t));
}

RefPtr<ScaleBy> ScaleBy::create(float duration, float factor) {
    return makeRef<ScaleBy>(duration, factor, factor);
}

RefPtr<ScaleBy> ScaleBy::create(float duration, float factorX, float factorY) {
    return makeRef<ScaleBy>(duration, factorX, factorY);
}

void ScaleBy::startWithTarget(Node* target) {
    // Has to run first, as it captures the start scale that the products below need.
    ScaleTo::startWithTarget(target);
    // Until this point the inherited end fields hold the bare factors. A start scale of 2 with a
    // factor of 1.5 gives an end of 3, and a restart multiplies whatever scale the node has by
    // then.
    m_endX = m_startX * m_factorX;
    m_endY = m_startY * m_factorY;
}

RefPtr<RotateBy> RotateBy::create(float duration, float deltaDegrees) {
    return makeRef<RotateBy>(duration, deltaDegrees);
}

void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_start = target->getRotation();
}

void RotateBy::update(float t) {
    m_target->setRotation(lerp(m_start, m_start + m_delta, t));
}

RefPtr<RotateTo> RotateTo::create(float duration, float degrees) {
    return makeRef<RotateTo>(duration, degrees);
}

void RotateTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_start = target->getRotation();
    // fmod keeps the sign of the difference and leaves it between -360 and 360, so one correction
    // is enough. From 350 to 10 the difference is -340, which becomes 20: forward through 360
    // rather than back. Exactly 180 or -180 stays as it is.
    float delta = std::fmod(m_end - m_start, 360.0f);
    if (delta > 180.0f) {
        delta -= 360.0f;
    } else if (delta < -180.0f) {
        delta += 360.0f;
    }
    m_delta = delta;
}

void RotateTo::update(float t) {
    // The last step writes m_end itself, since the sum may be a whole turn away: 350 + 20 is 370,
    // not 10.
    m_target->setRotation(t == 1.0f ? m_end : m_start + m_delta * t);
}

RefPtr<FadeTo> FadeTo::create(float duration, std::uint8_t opacity) {
    return makeRef<FadeTo>(duration, opacity);
}

void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_start = target->getOpacity();
}

void FadeTo::update(float t) {
    const float value = lerp(static_cast<float>(m_start), static_cast<float>(m_end), t);
    // An overshooting ease can leave the byte range, and the cast would wrap. From 200 to 255 at t
    // = 1.1 the value is 260.5; unclamped it would round to 261 and become 5, a nearly invisible
    // node.
    m_target->setOpacity(static_cast<std::uint8_t>(std::lround(std::clamp(value, 0.0f, 255.0f))));
}

RefPtr<FadeIn> FadeIn::create(float duration) {
    return makeRef<FadeIn>(duration);
}

RefPtr<FadeOut> FadeOut::create(float duration) {
    return makeRef<FadeOut>(duration);
}

RefPtr<TintTo> TintTo::create(float duration, const Color3B& color) {
    return makeRef<TintTo>(duration, color);
}

void TintTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_start = target->getColor();
}

void TintTo::update(float t) {
    // Blends in float and clamps before the cast for the same reason as FadeTo::update, separately
    // for each channel.
    auto channel = [t](unsigned char from, unsigned char to) {
        const float value = lerp(static_cast<float>(from), static_cast<float>(to), t);
        return static_cast<unsigned char>(std::lround(std::clamp(value, 0.0f, 255.0f)));
    };
    m_target->setColor(Color3B{channel(m_start.r, m_end.r), channel(m_start.g, m_end.g),
                               channel(m_start.b, m_end.b)});
}

RefPtr<DelayTime> DelayTime::create(float duration) {
    return makeRef<DelayTime>(duration);
}

RefPtr<BezierBy> BezierBy::create(float duration, const BezierConfig& config) {
    return makeRef<BezierBy>(duration, config);
}

void BezierBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_start = target->getPosition();
    m_previous = m_start;
}

void BezierBy::update(float t) {
    // Carries foreign movement into the start, as MoveBy::update does.
    m_start += m_target->getPosition() - m_previous;
    // The curve begins at the zero vector, so its points are offsets to add to m_start. At t = 1
    // the configured end is taken directly, free of rounding in the weights.
    const Vec2 offset = t == 1.0f
                            ? m_config.endPosition
                            : cubicBezierPoint(Vec2(), m_config.controlPoint1,
                                               m_config.controlPoint2, m_config.endPosition, t);
    const Vec2 position = m_start + offset;
    m_target->setPosition(position);
    m_previous = position;
}

RefPtr<BezierTo> BezierTo::create(float duration, const BezierConfig& config) {
    return makeRef<BezierTo>(duration, config);
}

void BezierTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_start = target->getPosition();
}

void BezierTo::update(float t) {
    // Here the captured position is the curve's first point and the configured points are used as
    // they are, so the same config gives a different path than in BezierBy.
    m_target->setPosition(t == 1.0f
                              ? m_config.endPosition
                              : cubicBezierPoint(m_start, m_config.controlPoint1,
                                                 m_config.controlPoint2, m_config.endPosition, t));
}

}  // namespace engine

namespace engine {

RefPtr<Action> MoveBy::clone() const {
    return makeRef<MoveBy>(m_duration, m_delta);
}
RefPtr<Action> MoveTo::clone() const {
    return makeRef<MoveTo>(m_duration, m_end);
}
RefPtr<Action> ScaleTo::clone() const {
    return makeRef<ScaleTo>(m_duration, m_endX, m_endY);
}
// Passes the factors, not the end scale, which startWithTarget overwrites with a product for one
// particular node.
RefPtr<Action> ScaleBy::clone() const {
    return makeRef<ScaleBy>(m_duration, m_factorX, m_factorY);
}
RefPtr<Action> RotateBy::clone() const {
    return makeRef<RotateBy>(m_duration, m_delta);
}
RefPtr<Action> RotateTo::clone() const {
    return makeRef<RotateTo>(m_duration, m_end);
}
RefPtr<Action> FadeTo::clone() const {
    return makeRef<FadeTo>(m_duration, m_end);
}
// Overridden so that a copy stays a FadeIn; the inherited clone would return a plain FadeTo.
RefPtr<Action> FadeIn::clone() const {
    return makeRef<FadeIn>(m_duration);
}
RefPtr<Action> FadeOut::clone() const {
    return makeRef<FadeOut>(m_duration);
}
RefPtr<Action> TintTo::clone() const {
    return makeRef<TintTo>(m_duration, m_end);
}
RefPtr<Action> DelayTime::clone() const {
    return makeRef<DelayTime>(m_duration);
}
RefPtr<Action> BezierBy::clone() const {
    return makeRef<BezierBy>(m_duration, m_config);
}
RefPtr<Action> BezierTo::clone() const {
    return makeRef<BezierTo>(m_duration, m_config);
}

}  // namespace engine
