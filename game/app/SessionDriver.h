#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>

namespace engine {
class Director;
}
class AutoplayDriver;

// A whole visit of the game played the way a player would, for people without a display and
// for tests: it waits for the main menu, collects the daily bonus when it comes (other popups
// over the menu are closed with the back key), spins the wheel from its menu button when it is
// ready and collects it, taps the first machine on the menu, lets the autoplay play its spins,
// presses the back key to return to the main menu, and ends. Each step is printed as it
// happens, with what it paid, and pictured when a screenshot callback is given.
class SessionDriver {
public:
    enum class Step {
        WaitMenu,
        CollectDailyBonus,
        WaitWheel,
        WheelTurning,
        CollectWheel,
        WaitLevel,
        Playing,
        WaitBackToMenu,
        Done
    };

    struct Hooks {
        // True while the main menu (or the in-level scene) is the running scene.
        std::function<bool()> menuShown;
        std::function<bool()> levelShown;
        // True while a queued popup (the daily bonus, a placement, ...) covers the menu; the
        // visit closes each with the back key, as a player would. May be empty.
        std::function<bool()> popupShown;
        // Taps the first playable machine's button; false when there is none.
        std::function<bool()> openFirstLevel;
        // Saves a picture of the screen under this name; may be empty.
        std::function<void(const std::string& name)> screenshot;
    };

    SessionDriver(engine::Director& director, AutoplayDriver& autoplay, Hooks hooks,
                  std::ostream& out);

    // After each frame; false once the visit is over (or stuck, with the reason).
    bool afterFrame();
    Step getStep() const { return m_step; }
    const std::string& getFailure() const { return m_failure; }

    // Frames a screen stays before the next step, so it is drawn and settled.
    static constexpr std::uint64_t SETTLE_FRAMES = 30;
    // A step that does not happen within this many frames ends the visit as failed.
    static constexpr std::uint64_t STEP_LIMIT_FRAMES = 60 * 60;

private:
    void advance(Step next, const std::string& said, const std::string& picture);
    bool fail(const std::string& reason);
    bool popupShown() const;
    // The menu's own steps; each returns what afterFrame() returns.
    bool onMenu(std::uint64_t inStep);
    bool collectingDailyBonus(std::uint64_t inStep);
    bool wheelTurning();
    bool collectingWheel(std::uint64_t inStep);
    void pressBack();
    long long credits() const;

    engine::Director& m_director;
    AutoplayDriver& m_autoplay;
    Hooks m_hooks;
    std::ostream& m_out;
    Step m_step = Step::WaitMenu;
    std::uint64_t m_frame = 0;
    std::uint64_t m_stepStart = 0;
    std::string m_failure;
    bool m_wheelTried = false;
    long long m_creditsBefore = 0;
    std::uint64_t m_wheelReadyFrame = 0;  // when the wheel's collect became ready
};
