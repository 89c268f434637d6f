#pragma once

#include <cstdint>

#include "engine/actions/Action.h"
#include "engine/base/Geometry.h"

namespace engine {

// Moves by an offset. Moves running together on one node add up.
class MoveBy : public ActionInterval {
public:
    static RefPtr<MoveBy> create(float duration, const Vec2& delta);
    MoveBy(float duration, const Vec2& delta) : ActionInterval(duration), m_delta(delta) {}
    RefPtr<Action> clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    ~MoveBy() override = default;
    Vec2 m_delta;
    Vec2 m_start;
    Vec2 m_previous;
};

// Moves to a position, ending exactly on it.
class MoveTo : public ActionInterval {
public:
    static RefPtr<MoveTo> create(float duration, const Vec2& position);
    MoveTo(float duration, const Vec2& position) : ActionInterval(duration), m_end(position) {}
    RefPtr<Action> clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    ~MoveTo() override = default;
    Vec2 m_end;
    Vec2 m_start;
};

// Scales to the given factors.
class ScaleTo : public ActionInterval {
public:
    static RefPtr<ScaleTo> create(float duration, float scale);
    static RefPtr<ScaleTo> create(float duration, float scaleX, float scaleY);
    ScaleTo(float duration, float scaleX, float scaleY)
        : ActionInterval(duration), m_endX(scaleX), m_endY(scaleY) {}
    RefPtr<Action> clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    ~ScaleTo() override = default;
    float m_endX, m_endY;
    float m_startX = 1.0f, m_startY = 1.0f;
};

// Multiplies the scale by the given factors.
class ScaleBy : public ScaleTo {
public:
    static RefPtr<ScaleBy> create(float duration, float factor);
    static RefPtr<ScaleBy> create(float duration, float factorX, float factorY);
    ScaleBy(float duration, float factorX, float factorY)
        : ScaleTo(duration, factorX, factorY), m_factorX(factorX), m_factorY(factorY) {}
    RefPtr<Action> clone() const override;
    void startWithTarget(Node* target) override;

protected:
    ~ScaleBy() override = default;
    float m_factorX, m_factorY;
};

// Turns by an angle in degrees (clockwise positive).
class RotateBy : public ActionInterval {
public:
    static RefPtr<RotateBy> create(float duration, float deltaDegrees);
    RotateBy(float duration, float delta) : ActionInterval(duration), m_delta(delta) {}
    RefPtr<Action> clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    ~RotateBy() override = default;
    float m_delta;
    float m_start = 0.0f;
};

// Turns the short way (at most half a turn) and ends on exactly the given angle.
class RotateTo : public ActionInterval {
public:
    static RefPtr<RotateTo> create(float duration, float degrees);
    RotateTo(float duration, float degrees) : ActionInterval(duration), m_end(degrees) {}
    RefPtr<Action> clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    ~RotateTo() override = default;
    float m_end;
    float m_start = 0.0f;
    float m_delta = 0.0f;
};

// Changes the node's own opacity to a value.
class FadeTo : public ActionInterval {
public:
    static RefPtr<FadeTo> create(float duration, std::uint8_t opacity);
    FadeTo(float duration, std::uint8_t opacity) : ActionInterval(duration), m_end(opacity) {}
    RefPtr<Action> clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    ~FadeTo() override = default;
    std::uint8_t m_end;
    std::uint8_t m_start = 255;
};

// From the current opacity to 255.
class FadeIn : public FadeTo {
public:
    static RefPtr<FadeIn> create(float duration);
    explicit FadeIn(float duration) : FadeTo(duration, 255) {}
    RefPtr<Action> clone() const override;

protected:
    ~FadeIn() override = default;
};

// From the current opacity to 0.
class FadeOut : public FadeTo {
public:
    static RefPtr<FadeOut> create(float duration);
    explicit FadeOut(float duration) : FadeTo(duration, 0) {}
    RefPtr<Action> clone() const override;

protected:
    ~FadeOut() override = default;
};

// Changes the node's own colour to a value.
class TintTo : public ActionInterval {
public:
    static RefPtr<TintTo> create(float duration, const Color3B& color);
    TintTo(float duration, const Color3B& color) : ActionInterval(duration), m_end(color) {}
    RefPtr<Action> clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    ~TintTo() override = default;
    Color3B m_end;
    Color3B m_start;
};

// Does nothing for its duration; the gap in a sequence.
class DelayTime : public ActionInterval {
public:
    static RefPtr<DelayTime> create(float duration);
    explicit DelayTime(float duration) : ActionInterval(duration) {}
    RefPtr<Action> clone() const override;

protected:
    ~DelayTime() override = default;
};

// A cubic Bezier curve: from the start through the pull of two control points to the end.
struct BezierConfig {
    Vec2 controlPoint1;
    Vec2 controlPoint2;
    Vec2 endPosition;
};

// The curve's points are offsets from the start position; moves running together add up.
class BezierBy : public ActionInterval {
public:
    static RefPtr<BezierBy> create(float duration, const BezierConfig& config);
    BezierBy(float duration, const BezierConfig& config)
        : ActionInterval(duration), m_config(config) {}
    RefPtr<Action> clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    ~BezierBy() override = default;
    BezierConfig m_config;
    Vec2 m_start;
    Vec2 m_previous;
};

// The curve's points are positions in the parent's space; ends exactly on the end position.
class BezierTo : public ActionInterval {
public:
    static RefPtr<BezierTo> create(float duration, const BezierConfig& config);
    BezierTo(float duration, const BezierConfig& config)
        : ActionInterval(duration), m_config(config) {}
    RefPtr<Action> clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    ~BezierTo() override = default;
    BezierConfig m_config;
    Vec2 m_start;
};

// The point at t of the cubic curve p0, c1, c2, p3.
Vec2 cubicBezierPoint(const Vec2& p0, const Vec2& c1, const Vec2& c2, const Vec2& p3, float t);

}  // namespace engine
