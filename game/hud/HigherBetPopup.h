#pragma once

#include <vector>

#include "engine/scene/Layer.h"

namespace engine {
class Node;
class Text;
}  // namespace engine

enum class HigherBetPopupState { BetRaised = 0, BetLowered = 1 };

// The hint shown above the bet panel when the bet changes: plus (or minus) signs by the spin
// and bonus rubies and the experience one ruby is now worth. It hides itself 10 s after being
// shown. Owned by the HUD's root; hidden at creation.
class HigherBetPopup : public engine::Layer {
public:
    static constexpr const char* LAYOUT_FILE = "HigherBetPopup.csb";
    static constexpr float SHOW_TIME = 10.0f;
    static constexpr int AUTO_HIDE_TAG = 0x4842;

    static engine::RefPtr<HigherBetPopup> create();

    void show();
    void hide();
    void setState(HigherBetPopupState state);
    HigherBetPopupState getState() const { return m_state; }
    void setRubiesCount(float value);
    engine::Text* getRubyValueLabel() const { return m_rubyValue; }

    bool init() override;
    HigherBetPopup() = default;

protected:
    ~HigherBetPopup() override = default;

private:
    void startScaleAnimaiton(engine::Node* sprite);

    engine::RefPtr<engine::Node> m_root;
    std::vector<engine::Node*> m_plusSigns;
    std::vector<engine::Node*> m_minusSigns;
    engine::Text* m_rubyValue = nullptr;
    engine::Size m_rubyValueSize;
    HigherBetPopupState m_state = HigherBetPopupState::BetRaised;
    float m_showTime = SHOW_TIME;
};
