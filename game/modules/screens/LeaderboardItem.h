#pragma once

#include "engine/base/RefPtr.h"
#include "engine/scene/Node.h"
#include "game/modulecommon/LeaderboardData.h"

// One player's row of the leaderboard, "LeaderboardItem.csb": rank (a star for the first
// three), name, coins and stars; highlighted when it is the device's own player.
class LeaderboardItem : public engine::Node {
public:
    static constexpr const char* LAYOUT_FILE = "LeaderboardItem.csb";
    static constexpr const char* RANK_FONT = "fonts/Impact_grey_70.fnt";
    static constexpr std::size_t NAME_LENGTH = 11;

    // Null when the layout cannot be read.
    static engine::RefPtr<LeaderboardItem> create(int rank, const sLeaderboardData& row,
                                                  bool ownPlayer);

    // The name as the board shows it: cut to 11 characters and "..." when longer.
    static std::string displayName(const std::string& playerId);
    float getItemHeight() const { return getContentSize().height; }

private:
    LeaderboardItem() = default;
    bool init(int rank, const sLeaderboardData& row, bool ownPlayer);
};
