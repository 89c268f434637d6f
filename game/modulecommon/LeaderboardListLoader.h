#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// What the leaderboard dialog shows, gathered without the dialog: the top rows with their
// ranks and the player's own line. The dialog only draws it.
struct sLeaderboardLine {
    int rank = 0;
    std::string name;  // cut for display
    std::int64_t coins = 0;
    int stars = 0;
    bool isCurrentPlayer = false;
};

struct sLeaderboardListing {
    std::vector<sLeaderboardLine> rows;  // best first, rank 1 first
    std::optional<sLeaderboardLine> own;
};

class LeaderboardListLoader {
public:
    static constexpr const char* CANT_LOAD_LEADERBOARD = "CANT_LOAD_LEADERBOARD";
    static constexpr const char* CANT_REQUEST_OWN_RANK = "CANT_REQUEST_OWN_RANK";

    // ok, the localised error ("LEADERBOARD/ERRORS/" + code; the code itself when the table has
    // no text for it), the listing (empty on failure).
    using Done =
        std::function<void(bool ok, const std::string& message, const sLeaderboardListing&)>;

    LeaderboardListLoader();
    ~LeaderboardListLoader();
    LeaderboardListLoader(const LeaderboardListLoader&) = delete;
    LeaderboardListLoader& operator=(const LeaderboardListLoader&) = delete;

    // The top `count` rows; the player's own line from the list when the player is in it,
    // else from the player's row and a rank request. `done` runs once, also after a failure;
    // never after this loader is gone.
    void load(int count, Done done);

private:
    void fail(const char* code);
    void finish();
    void loadOwnLine();

    Done m_done;
    sLeaderboardListing m_listing;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
