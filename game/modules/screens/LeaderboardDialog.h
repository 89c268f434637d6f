#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/events/EventDispatcher.h"
#include "engine/scene/Layer.h"
#include "game/modulecommon/LeaderboardHandler.h"

namespace engine {
class Button;
class ScrollView;
class Slider;
class Text;
}  // namespace engine

// The leaderboard dialog, "Leaderboard.csb": the top players in a scrolling list with a
// slider, and the device's own line (name, coins, stars, rank). Hidden until the backend has
// answered; then `done(true, "")`. When the list or the player's own rank cannot be had,
// `done(false, message)` and the dialog goes. The close button (and the back key) call
// `close` once. Full screen; swallows every touch. Owned by its parent; a dialog taken away
// before either callback tells `close`, so a caller always hears one of them.
class LeaderboardDialog : public engine::Layer {
public:
    using DoneCallback = std::function<void(bool ok, const std::string& message)>;
    using CloseCallback = std::function<void()>;

    static constexpr const char* LAYOUT_FILE = "Leaderboard.csb";
    static constexpr const char* CANT_LOAD = "CANT_LOAD_LEADERBOARD";
    static constexpr const char* CANT_RANK = "CANT_REQUEST_OWN_RANK";

    // Null when the layout cannot be read. Asks the backend for the top `count` players.
    static engine::RefPtr<LeaderboardDialog> create(int count, DoneCallback done,
                                                    CloseCallback close);

    bool isLoaded() const { return m_loaded; }
    const std::vector<sLeaderboardData>& getRows() const { return m_rows; }
    int getOwnRank() const { return m_ownRank; }
    engine::ScrollView* getScrollView() const { return m_scroll; }
    engine::Slider* getSlider() const { return m_slider; }
    engine::Button* getCloseButton() const { return m_closeButton; }
    void closeButtonClicked();

    void onEnter() override;
    void onExit() override;

private:
    LeaderboardDialog(DoneCallback done, CloseCallback close)
        : m_done(std::move(done)), m_close(std::move(close)) {}
    bool init(int count);
    void topListArrived(const std::vector<sLeaderboardData>& rows, bool ok);
    void ownRowArrived(const sLeaderboardData* row, bool ok);
    void rankArrived(int rank);
    void showOwnLine(const sLeaderboardData& row, int rank);
    void finished();
    void failed(const char* code);
    void sliderMoved();
    void listScrolled();

    DoneCallback m_done;
    CloseCallback m_close;
    bool m_answered = false;  // done or close has been called
    bool m_loaded = false;
    bool m_syncing = false;  // slider and list move each other once
    std::vector<sLeaderboardData> m_rows;
    sLeaderboardData m_ownRow;
    int m_ownRank = -1;
    engine::Node* m_background = nullptr;
    engine::ScrollView* m_scroll = nullptr;
    engine::Slider* m_slider = nullptr;
    engine::Button* m_closeButton = nullptr;
    engine::ListenerId m_touchSwallower = 0;
};
