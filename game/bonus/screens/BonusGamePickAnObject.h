#pragma once

#include <array>
#include <functional>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/events/EventDispatcher.h"
#include "engine/layout/Timeline.h"
#include "engine/scene/Layer.h"

namespace engine {
class Button;
class Text;
}  // namespace engine

// The pick-an-object bonus game: five objects hide five prizes; the player taps one, it is
// revealed, and after the reveal the prize goes to the callback (prize, 0) and the layer
// removes itself. Touches below are swallowed while it is on screen; its music loops meanwhile.
class BonusGamePickAnObject : public engine::Layer {
public:
    static constexpr const char* LAYOUT_FILE = "BonusGamePickAnObject.csb";
    static constexpr int OBJECT_COUNT = 5;
    using Finished = std::function<void(int prize, int detail)>;

    // `prizes` are shuffled here; null when the layout cannot be used.
    static engine::RefPtr<BonusGamePickAnObject> createWithCallback(Finished onFinished,
                                                                    const std::vector<int>& prizes);

    const std::vector<int>& getPrizes() const { return m_prizes; }
    engine::Button* getObjectButton(int object) const;  // 1 to 5
    bool isBusy() const { return m_busy; }
    int getChosenPrize() const { return m_chosenPrize; }

    void clickCallback(engine::Node* sender);
    void close();

    bool init(Finished onFinished, const std::vector<int>& prizes);
    void onEnter() override;
    void onExit() override;

private:
    void playClickAnimation(int startFrame, int endFrame);
    void endAnimation(int startFrame, int endFrame);
    void autoFitLabels();

    Finished m_onFinished;
    std::vector<int> m_prizes;
    std::array<engine::Button*, OBJECT_COUNT> m_buttons{};
    std::array<engine::Text*, OBJECT_COUNT> m_labels{};
    engine::Node* m_panel = nullptr;
    engine::RefPtr<engine::Timeline> m_timeline;
    bool m_busy = false;
    int m_chosenPrize = 0;
    int m_music = -1;
    engine::ListenerId m_touchListener = 0;
};

// Shows the game for a level: its resource folder on the search paths, the prizes from the bet
// and the level's multipliers (the built-in ones when it has none).
class BonusGamePickAnObjectHandler {
public:
    static constexpr const char* RESOURCE_FOLDER = "ModulePickAnObjectResources";
    static engine::RefPtr<BonusGamePickAnObject> showBonusGame(
        engine::Node* parent, int bet, BonusGamePickAnObject::Finished onFinished,
        const std::string& levelPath, const std::string& resolution,
        const std::vector<float>& multipliers);
};
