#pragma once

#include <functional>

#include "engine/base/RefPtr.h"
#include "engine/events/EventDispatcher.h"
#include "engine/layout/Timeline.h"
#include "engine/scene/Layer.h"

// The five-of-a-kind celebration: "FiveOfAKind.csb" played once on its child "bg", then `done`
// (once) and the layer removes itself. It swallows every tap and cannot be skipped.
class FiveOfAKindAnimation : public engine::Layer {
public:
    using DoneCallback = std::function<void()>;

    // Null when the layout file or its timeline cannot be loaded.
    static engine::RefPtr<FiveOfAKindAnimation> create(DoneCallback done, bool sounds);

    bool onTouchBegan(engine::Touch&, engine::EventTouch&) { return true; }
    engine::Timeline* getTimeline() const { return m_timeline.get(); }

    void onEnter() override;
    void onExit() override;

    FiveOfAKindAnimation() = default;
    using engine::Layer::init;
    bool init(DoneCallback done, bool sounds);

protected:
    ~FiveOfAKindAnimation() override = default;

private:
    void finished();

    DoneCallback m_done;
    engine::RefPtr<engine::Timeline> m_timeline;
    engine::ListenerId m_touchListener = 0;
    bool m_sounds = false;
};
