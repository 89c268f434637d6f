#pragma once

#include <functional>
#include <random>
#include <vector>

#include "engine/events/EventDispatcher.h"
#include "engine/layout/Timeline.h"
#include "engine/scene/Layer.h"
#include "engine/ui/Widget.h"

namespace engine {
class Button;
}  // namespace engine

// The chest screen of "HiddenSelection.csb": five closed chests hide the offered numbers of
// free spins in a shuffled order; the player opens one, the screen shows its number, calls the
// result callback with it once and removes itself. Presses after the first are ignored. While
// on screen nothing below it can be touched. Owned by the parent it is added to.
class HiddenSelection : public engine::Layer {
public:
    using ResultCallback = std::function<void(int chosen)>;
    static constexpr const char* LAYOUT_FILE = "HiddenSelection.csb";
    static constexpr int CHEST_COUNT = 5;

    // Builds the screen and adds it to `parent`; null (and nothing added) when it cannot be
    // built. The returned pointer is owned by `parent`.
    static HiddenSelection* displayHiddenSelection(engine::Node* parent, int value1, int value2,
                                                   int value3, int value4, int value5,
                                                   ResultCallback callback);

    // The shuffle of the offered values: each position from the first to the one before the
    // last swaps with one at or after it, picked uniformly.
    static void shuffleValues(std::vector<int>& values, std::mt19937& generator);

    bool init(std::vector<int> values, ResultCallback callback);
    void onEnter() override;
    void onExit() override;

    // The values in chest order (chestNode1 first), after the shuffle.
    const std::vector<int>& getValues() const { return m_values; }
    bool isChosen() const { return m_chosen; }
    engine::Button* getChestButton(int index) const;
    engine::Timeline* getTimeline() const { return m_timeline.get(); }

    HiddenSelection() = default;

protected:
    ~HiddenSelection() override = default;

private:
    static std::mt19937& generator();
    void onBoxPressed(engine::Widget* chestButton, engine::Widget::TouchEventType type);
    void onFrameEvent(const engine::TimelineFrameEvent& event);

    std::vector<int> m_values;
    ResultCallback m_callback;
    bool m_chosen = false;
    engine::RefPtr<engine::Node> m_root;
    engine::RefPtr<engine::Timeline> m_timeline;
    std::vector<engine::Button*> m_chestButtons;
    engine::ListenerId m_touchSwallower = 0;
};
