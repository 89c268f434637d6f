/*
 * Wraps a timed action so that its progress follows a curve instead of running evenly. The ease
 * keeps the time itself: ActionInterval::step() turns seconds into progress, update() sends that
 * through ease(), and the inner action receives the result. The curve is a template argument, so
 * each named ease at the end is a type of its own, and only the variants with a parameter store
 * anything besides the inner action. Instances come from create(), which turns down a null inner
 * action.
 */
#pragma once

#include <cstdio>

#include "engine/actions/Action.h"
#include "engine/actions/Easing.h"

namespace engine {

// Runs another timed action along an easing curve; same duration, same end state.
class ActionEase : public ActionInterval {
public:
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    virtual float ease(float t) const = 0;
    // The ease keeps ownership; the pointer is good only as long as something holds a reference to
    // the inner action.
    ActionInterval* getInnerAction() const { return m_inner.get(); }

protected:
    // Needs a non-null inner action, because its duration is read right here.
    explicit ActionEase(const RefPtr<ActionInterval>& inner)
        : ActionInterval(inner->getDuration()), m_inner(inner) {}
    ~ActionEase() override = default;

    // Logs and returns false for null, so that create() can give up before a constructor touches
    // the inner action.
    static bool checkInner(const RefPtr<ActionInterval>& inner) {
        if (!inner) {
            std::fprintf(stderr, "[actions] ease of a null action\n");
        }
        return static_cast<bool>(inner);
    }

    // Driven only through update(), never step(), so its own elapsed time stays 0 while the ease
    // runs.
    RefPtr<ActionInterval> m_inner;
};

// An ease by a fixed curve, e.g. EaseBackOut::create(MoveBy::create(0.5f, offset)).
template <float (*Curve)(float)>
class Ease : public ActionEase {
public:
    static RefPtr<Ease> create(const RefPtr<ActionInterval>& inner) {
        return checkInner(inner) ? makeRef<Ease>(inner) : nullptr;
    }
    explicit Ease(const RefPtr<ActionInterval>& inner) : ActionEase(inner) {}
    float ease(float t) const override { return Curve(t); }
    // The inner action is cloned too, since it holds the target it is running on and can serve one
    // ease at a time.
    RefPtr<Action> clone() const override { return makeRef<Ease>(cloneAction(*m_inner)); }

protected:
    ~Ease() override = default;
};

// An ease whose curve takes a parameter (the elastic period, the power rate). The default
// comes from a function because clang 14 takes no float template arguments.
template <float (*Curve)(float, float), float (*DefaultParameter)()>
class EaseWithParameter : public ActionEase {
public:
    // Leaving out the parameter takes the type's default: EaseOut::create(move) uses a rate of 2,
    // EaseOut::create(move, 3.0f) a rate of 3.
    static RefPtr<EaseWithParameter> create(const RefPtr<ActionInterval>& inner,
                                            float parameter = DefaultParameter()) {
        return checkInner(inner) ? makeRef<EaseWithParameter>(inner, parameter) : nullptr;
    }
    EaseWithParameter(const RefPtr<ActionInterval>& inner, float parameter)
        : ActionEase(inner), m_parameter(parameter) {}
    float ease(float t) const override { return Curve(t, m_parameter); }
    RefPtr<Action> clone() const override {
        // Passes the stored parameter on; without it the copy would fall back to no value at all,
        // as this constructor has no default.
        return makeRef<EaseWithParameter>(cloneAction(*m_inner), m_parameter);
    }
    float getParameter() const { return m_parameter; }

protected:
    ~EaseWithParameter() override = default;

private:
    // Fixed at construction and handed to the curve on every update.
    float m_parameter;
};

using EaseSineIn = Ease<easing::sineIn>;
using EaseSineOut = Ease<easing::sineOut>;
using EaseSineInOut = Ease<easing::sineInOut>;
using EaseQuadIn = Ease<easing::quadIn>;
using EaseQuadOut = Ease<easing::quadOut>;
using EaseQuadInOut = Ease<easing::quadInOut>;
using EaseCubicIn = Ease<easing::cubicIn>;
using EaseCubicOut = Ease<easing::cubicOut>;
using EaseCubicInOut = Ease<easing::cubicInOut>;
using EaseExponentialIn = Ease<easing::exponentialIn>;
using EaseExponentialOut = Ease<easing::exponentialOut>;
using EaseExponentialInOut = Ease<easing::exponentialInOut>;
using EaseBackIn = Ease<easing::backIn>;
using EaseBackOut = Ease<easing::backOut>;
using EaseBackInOut = Ease<easing::backInOut>;
using EaseBounceIn = Ease<easing::bounceIn>;
using EaseBounceOut = Ease<easing::bounceOut>;
using EaseBounceInOut = Ease<easing::bounceInOut>;
namespace easing {
constexpr float defaultElasticPeriod() {
    return 0.3f;
}
constexpr float defaultPowerRate() {
    return 2.0f;
}
}  // namespace easing

// create(action, period = 0.3f)
using EaseElasticIn = EaseWithParameter<easing::elasticIn, easing::defaultElasticPeriod>;
using EaseElasticOut = EaseWithParameter<easing::elasticOut, easing::defaultElasticPeriod>;
using EaseElasticInOut = EaseWithParameter<easing::elasticInOut, easing::defaultElasticPeriod>;
// create(action, rate = 2.0f)
using EaseIn = EaseWithParameter<easing::powerIn, easing::defaultPowerRate>;
using EaseOut = EaseWithParameter<easing::powerOut, easing::defaultPowerRate>;
using EaseInOut = EaseWithParameter<easing::powerInOut, easing::defaultPowerRate>;

}  // namespace engine
