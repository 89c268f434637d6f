#pragma once

#include <functional>

#include "game/economy/PlayerProgressManager.h"
#include "game/modules/PurchaseShopHandler.h"

// A shop opening's collect callback that puts bought coins on the player's credits (written
// at once by the progress manager), then tells `then` what was collected. A closing without a
// purchase (0) changes nothing. Header-only so the shop module itself does not depend on the
// economy; whoever uses this links it.
inline PurchaseShopHandler::CollectCallback creditingCollectCallback(
    PlayerProgressManager& player, PurchaseShopHandler::CollectCallback then = nullptr) {
    return [&player, then = std::move(then)](int coins) {
        if (coins > 0) {
            player.changeCreditsBy(coins, true, true);
        }
        if (then) {
            then(coins);
        }
    };
}
