#pragma once

#include <functional>
#include <string>

#include "engine/events/EventDispatcher.h"
#include "engine/layout/Timeline.h"
#include "engine/scene/Node.h"

namespace engine {
class Touch;
class EventTouch;
}  // namespace engine
class BonusStartPopup;
class FreeSpinStartPopup;
class GameModeEndPopup;
class GameModeLimitedTimePopup;
enum class LimitedTimePopupButtonType;

// One-shot animated popups built from a layout file. The game-mode ones play their layout's
// timeline once (frames 0 to 105) and close themselves on its last frame: the close callback
// runs, then the popup removes itself from its parent. While on screen a popup takes every
// touch that reaches it, so nothing below can be touched. Leaving the screen drops its
// content, so a popup is shown once.
class TemplatePopup : public engine::Node {
public:
    using CloseCallback = std::function<void()>;
    static constexpr int LAST_FRAME = 105;

    static engine::RefPtr<BonusStartPopup> createGameModeBonusStartPopup(
        const std::string& title, const std::string& description, CloseCallback onClose);
    // `description` is the number of free spins as text (a space when it is chosen later).
    static engine::RefPtr<FreeSpinStartPopup> createGameModeFreeSpinStartPopup(
        const std::string& title, const std::string& description, CloseCallback onClose);
    static engine::RefPtr<GameModeEndPopup> createGameModeEndPopup(const std::string& title,
                                                                   const std::string& credits,
                                                                   const std::string& gems,
                                                                   CloseCallback onClose);
    static engine::RefPtr<GameModeLimitedTimePopup> createLimitedTimePopup(
        const std::string& title, const std::string& description, const std::string& coins,
        const std::string& buttonTitle, std::function<void(LimitedTimePopupButtonType)> callback);

    // Calls the close callback (once, when set), then leaves the parent with cleanup.
    void onClose();

    // Takes every touch.
    virtual bool onTouchBegan(engine::Touch& touch, engine::EventTouch& event);

    const std::string& getTitle() const { return m_title; }
    const std::string& getDescription() const { return m_description; }
    void setCloseCallback(CloseCallback onClose) { m_onClose = std::move(onClose); }
    engine::Node* getRootNode() const { return m_root.get(); }
    engine::Timeline* getTimeline() const { return m_timeline.get(); }

    void onEnter() override;
    void onExit() override;

    TemplatePopup() = default;

protected:
    ~TemplatePopup() override = default;

    // Loads and adds the layout (kept in m_root) and centres its node `box` on the visible
    // screen, from the visible origin when `fromOrigin`; the box, or null (logged) when the
    // file cannot be read or lacks the box.
    engine::Node* loadCentredBox(const char* fileName, const char* box, bool fromOrigin);
    // Keeps the title and the close callback, then loadCentredBox and the title written into
    // the box's "TitleText"; the box, or null as loadCentredBox.
    engine::Node* loadTitledBox(const char* fileName, const char* box, bool fromOrigin,
                                const std::string& title, CloseCallback onClose);
    // Plays the layout's own timeline 0 to 105 once and closes on its last frame.
    bool playOnceAndClose(const char* fileName);

    std::string m_title;
    std::string m_description;
    CloseCallback m_onClose;
    engine::RefPtr<engine::Node> m_root;
    engine::RefPtr<engine::Timeline> m_timeline;
    engine::ListenerId m_touchListener = 0;
    bool m_closed = false;
};

// "BonusTemplatePopup.csb": a bonus game was won.
class BonusStartPopup : public TemplatePopup {
public:
    static constexpr const char* LAYOUT_FILE = "BonusTemplatePopup.csb";
    bool init(const std::string& title, const std::string& description, CloseCallback onClose);
    BonusStartPopup() = default;

protected:
    ~BonusStartPopup() override = default;
};

// "FreeSpinTemplatePopup.csb": free spins were won; the number sits between two texts.
class FreeSpinStartPopup : public TemplatePopup {
public:
    static constexpr const char* LAYOUT_FILE = "FreeSpinTemplatePopup.csb";
    static constexpr const char* TEXT1_KEY = "TEXT_FREE_SPIN_AMOUNT/TEXT1";
    static constexpr const char* TEXT3_KEY = "TEXT_FREE_SPIN_AMOUNT/TEXT3";
    bool init(const std::string& title, const std::string& description, CloseCallback onClose);
    FreeSpinStartPopup() = default;

protected:
    ~FreeSpinStartPopup() override = default;
};

// "GameModeEndPopup.csb": what a free-spin round or bonus game paid.
class GameModeEndPopup : public TemplatePopup {
public:
    static constexpr const char* LAYOUT_FILE = "GameModeEndPopup.csb";
    bool init(const std::string& title, const std::string& credits, const std::string& gems,
              CloseCallback onClose);
    const std::string& getCredits() const { return m_credits; }
    const std::string& getGems() const { return m_gems; }
    GameModeEndPopup() = default;

protected:
    ~GameModeEndPopup() override = default;

private:
    std::string m_credits;
    std::string m_gems;
};
