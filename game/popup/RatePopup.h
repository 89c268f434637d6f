#pragma once

#include <memory>

#include "engine/events/EventDispatcher.h"
#include "engine/scene/Layer.h"
#include "game/modulecommon/RateModule.h"
#include "game/modulecommon/RatePromptFlow.h"
#include "game/popup/IPopupCallback.h"

// The rate prompt on screen: a full-screen layer that takes every touch and shows, one at a
// time, the message boxes of its flow (ask, then rate or feedback; or the one limited-time
// offer in black-hat mode) as its own children. Made by create(), added to a parent by the
// caller (the rate module's presenter). When the flow has ended the layer removes itself on the
// next frame; the close callback is called by the rate module (at once, or 1 s after a rating
// or feedback, without reference to this layer).
class RatePopup : public engine::Layer, public IPopupCallback {
public:
    static engine::RefPtr<RatePopup> create(bool blackHat, RateModule::CloseCallback close);

    // The rate module's presenter: a RatePopup on `parent`; false without a parent or when the
    // popup cannot be built.
    static bool present(engine::Node* parent, bool blackHat,
                        const RateModule::CloseCallback& close);

    const RatePromptFlow& getFlow() const { return *m_flow; }
    // The message box of the current stage (null once the flow has ended).
    engine::Node* getStagePopup() const { return m_stagePopup; }

    void onOkButtonPressed(engine::Node* popup) override;
    void onCancelButtonPressed(engine::Node* popup) override;
    void onCloseButtonPressed(engine::Node* popup) override;

    bool init(bool blackHat, RateModule::CloseCallback close);
    void onEnter() override;
    void onExit() override;

    RatePopup() = default;

protected:
    ~RatePopup() override = default;

private:
    bool showStage();
    void afterButton();

    std::unique_ptr<RatePromptFlow> m_flow;
    engine::Node* m_stagePopup = nullptr;
    engine::ListenerId m_touchSwallower = 0;
};
