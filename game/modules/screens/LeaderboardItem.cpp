/*
 * Builds one leaderboard row by loading its layout and filling the labels it finds. The row takes
 * its size from the layout, which LeaderboardDialog relies on when stacking rows. Ranks 1 to 3 get
 * a star image, later ones a different rank font.
 */
#include "game/modules/screens/LeaderboardItem.h"

#include "engine/layout/LayoutLoader.h"
#include "engine/sprites/Sprite.h"
#include "game/app/TextUtils.h"
#include "game/modules/screens/ScreenWidgets.h"

using module_screens::findWidget;

namespace {
const char* const RANK_STARS[] = {"Module_Leaderboard_gold-star.png",
                                  "Module_Leaderboard_silver-star.png",
                                  "Module_Leaderboard_bronze-star.png"};
}  // namespace

std::string LeaderboardItem::displayName(const std::string& playerId) {
    // A name of exactly 11 characters stays whole; one of 12 becomes its first 11 plus the dots,
    // 14 in all.
    return playerId.size() > NAME_LENGTH ? playerId.substr(0, NAME_LENGTH) + "..." : playerId;
}

engine::RefPtr<LeaderboardItem> LeaderboardItem::create(int rank, const sLeaderboardData& row,
                                                        bool ownPlayer) {
    auto item = engine::RefPtr<LeaderboardItem>::adopt(new LeaderboardItem());
    return item->init(rank, row, ownPlayer) ? item : nullptr;
}

bool LeaderboardItem::init(int rank, const sLeaderboardData& row, bool ownPlayer) {
    engine::RefPtr<engine::Node> root = engine::LayoutLoader::tryCreateNode(LAYOUT_FILE);
    if (!root) {
        return false;
    }
    addChild(root);
    // getItemHeight() reads this size; without it the dialog would compute the row spacing from
    // the node's own size, not the layout's.
    setContentSize(root->getContentSize());
    auto* rankLabel = findWidget<engine::TextBMFont>(root.get(), "lblPlayerRank", LAYOUT_FILE);
    if (rankLabel) {
        rankLabel->setString(std::to_string(rank));
    }
    auto* star = findWidget<engine::Sprite>(root.get(), "imgRankStar", LAYOUT_FILE);
    if (rank >= 1 && rank <= 3) {
        // Rank 1 maps to index 0. If the plain name does not load, the same file is tried under
        // ui/.
        if (star && !star->setTexture(RANK_STARS[rank - 1])) {
            star->setTexture(std::string("ui/") + RANK_STARS[rank - 1]);
        }
    } else {
        // The layout's star would otherwise remain visible from rank 4 on.
        module_screens::setVisible(star, false);
        if (rankLabel) {
            rankLabel->setFntFile(RANK_FONT);
            rankLabel->setScale(1.2f);
        }
    }
    module_screens::setText(findWidget<engine::Text>(root.get(), "lblPlayerName", LAYOUT_FILE),
                            displayName(row.playerId));
    module_screens::setText(findWidget<engine::Text>(root.get(), "lblPlayerCoins", LAYOUT_FILE),
                            TextUtils::formatWithCommas(static_cast<long long>(row.coins), -1));
    module_screens::setText(findWidget<engine::Text>(root.get(), "lblPlayerStars", LAYOUT_FILE),
                            TextUtils::formatWithCommas(row.stars, -1));
    module_screens::setVisible(findWidget<engine::Node>(root.get(), "imgHighlight", LAYOUT_FILE),
                               ownPlayer);
    return true;
}
