#pragma once

#include <functional>

#include "engine/base/RefPtr.h"
#include "engine/events/EventDispatcher.h"
#include "engine/scene/Layer.h"
#include "game/modules/ConsecutiveXDayBonusHandler.h"

namespace engine {
class Button;
class Text;
}  // namespace engine

// The collect layer of a multiplier day, "TovaluneMultiplierLayer.csb": the day's amount, the
// number of the maker's games installed and the total, counted up one after the other; the
// buttons wake when the counting is done. Any of the three collects once: the coins fly and
// 0.6 s later `complete` hears (total, kind, whether the multiplier button was the one).
// Full screen; swallows every touch; the back key taps the close button. Owned by its parent;
// removes itself. Taken away before collecting, it completes with the total all the same.
class TovaluneMultiplierLayer : public engine::Layer {
public:
    using CompletionCallback = ConsecutiveXDayBonusHandler::CompletionCallback;

    static constexpr const char* LAYOUT_FILE = "TovaluneMultiplierLayer.csb";
    static constexpr float BUTTONS_DELAY = 4.0f;

    static engine::RefPtr<TovaluneMultiplierLayer> create(int amount, int installedCount,
                                                          bool isGems, int knownGames,
                                                          CompletionCallback complete);

    void setBonusDay(int day) { m_bonusDay = day; }
    int getBonusDay() const { return m_bonusDay; }
    void show();
    void collect(bool multiplierChosen);
    int getTotal() const { return m_total; }
    engine::Button* getCollectButton() const { return m_collect; }
    engine::Button* getMultiplierButton() const { return m_multiplier; }
    engine::Button* getCloseButton() const { return m_close; }

    void onEnter() override;
    void onExit() override;

private:
    TovaluneMultiplierLayer(int amount, int installedCount, bool isGems, int knownGames,
                            CompletionCallback complete);
    bool init() override;
    void setButtonsEnabled(bool enabled);
    void finish(bool multiplierChosen);

    int m_amount;
    int m_installedCount;
    bool m_isGems;
    int m_knownGames;
    int m_total;
    int m_bonusDay = 0;
    CompletionCallback m_complete;
    bool m_collecting = false;
    engine::Node* m_panel = nullptr;
    engine::Node* m_popup = nullptr;
    engine::Button* m_collect = nullptr;
    engine::Button* m_multiplier = nullptr;
    engine::Button* m_close = nullptr;
    engine::ListenerId m_touchSwallower = 0;
};
