/*
 * Builds the leaderboard listing through a chain of asynchronous requests to LeaderboardHandler.
 * The top rows come first; when the player is among them the chain ends there, otherwise it goes
 * on to the player's row and then to that row's rank. Results collect in m_listing, and finish or
 * fail ends the chain by calling what m_done holds. Each answer first tests a weak pointer to
 * m_alive, since the loader may be destroyed while a request is pending.
 */
#include "game/modulecommon/LeaderboardListLoader.h"

#include "game/modulecommon/LeaderboardHandler.h"
#include "game/modulecommon/LocalizationHandler.h"

namespace {

sLeaderboardLine lineOf(int rank, const sLeaderboardData& row) {
    sLeaderboardLine line;
    line.rank = rank;
    line.name = shortPlayerName(row.playerId);
    line.coins = row.coins;
    line.stars = row.stars;
    line.isCurrentPlayer = row.playerId == LeaderboardHandler::getCurrentPlayerId();
    return line;
}

}  // namespace

LeaderboardListLoader::LeaderboardListLoader() = default;

LeaderboardListLoader::~LeaderboardListLoader() {
    *m_alive = false;
}

void LeaderboardListLoader::load(int count, Done done) {
    m_done = std::move(done);
    m_listing = {};
    std::weak_ptr<bool> alive = m_alive;
    LeaderboardHandler::loadTopN(
        count,
        [this, alive](LeaderboardHandler*, const std::vector<sLeaderboardData>& rows, bool ok) {
            if (alive.expired()) {
                return;
            }
            if (!ok) {
                fail(CANT_LOAD_LEADERBOARD);
                return;
            }
            // Ranks are taken from the position, index 0 giving rank 1, so this relies on the rows
            // arriving best first.
            for (std::size_t i = 0; i < rows.size(); ++i) {
                sLeaderboardLine line = lineOf(static_cast<int>(i) + 1, rows[i]);
                // Copied before the move below; the first match is kept if the player appears
                // twice.
                if (line.isCurrentPlayer && !m_listing.own) {
                    m_listing.own = line;
                }
                m_listing.rows.push_back(std::move(line));
            }
            if (m_listing.own) {
                finish();
            } else {
                loadOwnLine();
            }
        });
}

void LeaderboardListLoader::loadOwnLine() {
    std::weak_ptr<bool> alive = m_alive;
    LeaderboardHandler::loadPlayerData(
        [this, alive](LeaderboardHandler*, const sLeaderboardData* row, bool ok) {
            if (alive.expired()) {
                return;
            }
            if (!ok || !row) {
                fail(CANT_REQUEST_OWN_RANK);
                return;
            }
            // Copied into the next callback, so the rank answer does not depend on how long the
            // pointed-to row lives.
            const sLeaderboardData own = *row;
            LeaderboardHandler::getPlayerRank(own.coins,
                                              [this, alive, own](LeaderboardHandler*, int rank) {
                                                  if (alive.expired()) {
                                                      return;
                                                  }
                                                  if (rank < 0) {
                                                      fail(CANT_REQUEST_OWN_RANK);
                                                      return;
                                                  }
                                                  m_listing.own = lineOf(rank, own);
                                                  finish();
                                              });
        });
}

void LeaderboardListLoader::fail(const char* code) {
    std::string message =
        LocalizationHandler::getLocalizedValue(std::string("LEADERBOARD/ERRORS/") + code);
    if (message.empty()) {
        message = code;
    }
    // The callback leaves m_done before it runs, so a load started from inside it can store a new
    // one without it being cleared afterwards.
    Done done = std::move(m_done);
    m_done = nullptr;
    if (done) {
        done(false, message, sLeaderboardListing{});
    }
}

// Passes m_listing by reference, and the next load clears it, so a receiver that needs the listing
// longer must copy it.
void LeaderboardListLoader::finish() {
    Done done = std::move(m_done);
    m_done = nullptr;
    if (done) {
        done(true, std::string(), m_listing);
    }
}
