/*
 * Holds the player's credits, experience, stars, bet index and per-level rounds in memory and
 * mirrors them to the data storage as text. Loading checks each stored value, then fetches the bet
 * ladder for the stars and fits the bet index to it. Experience drives the rest: addXp may raise
 * the stars, which swaps the ladder and pays a reward through changeCreditsBy. Writes go through
 * backupUser, which a BatchedBackup can hold back until the last open guard ends. Bet changes and
 * round texts wait in memory for the next such write.
 */
#include "game/economy/PlayerProgressManager.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <limits>
#include <optional>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "game/events/CustomEvents.h"

namespace {

// The whole text must be the number; "12abc" is not 12.
template <typename T>
std::optional<T> parseWhole(const std::string& text) {
    // from_chars skips no leading space and takes no plus sign, so " 12" and "+12" are refused, as
    // is an empty text.
    T value{};
    const char* begin = text.data();
    const char* end = begin + text.size();
    auto [rest, error] = std::from_chars(begin, end, value);
    if (error != std::errc() || rest != end) {
        return std::nullopt;
    }
    return value;
}

std::optional<float> parseXp(const std::string& text) {
    auto value = parseWhole<float>(text);
    // from_chars accepts "inf" and "nan" for a float, and a NaN would pass both range comparisons,
    // hence the isfinite test.
    if (!value || !std::isfinite(*value) || *value < 0.0f ||
        *value > PlayerProgressManager::MAX_XP) {
        return std::nullopt;
    }
    return value;
}

// Negative amounts down to -MAX_CREDITS are accepted, the same range that addCredits can produce.
std::optional<long long> parseCredits(const std::string& text) {
    auto value = parseWhole<long long>(text);
    if (!value || *value > PlayerProgressManager::MAX_CREDITS ||
        *value < -PlayerProgressManager::MAX_CREDITS) {
        return std::nullopt;
    }
    return value;
}

// Credits stay within +-MAX_CREDITS whatever is added.
long long addCredits(long long credits, long long delta) {
    long long sum = 0;
    // An overflow can only go in the direction of delta, so its sign picks the limit: 10^18 plus
    // the largest long long becomes that largest value and is then clamped to 10^18.
    if (__builtin_add_overflow(credits, delta, &sum)) {
        sum = delta > 0 ? std::numeric_limits<long long>::max()
                        : std::numeric_limits<long long>::min();
    }
    return std::clamp(sum, -PlayerProgressManager::MAX_CREDITS, PlayerProgressManager::MAX_CREDITS);
}

}  // namespace

// m_persistenceEnabled tests the member, not the parameter, which has been moved from by then.
// This relies on m_dataStorage being declared before it in the class. The settings are kept by
// reference and must outlive this object.
PlayerProgressManager::PlayerProgressManager(const GameSettingsManager& settings,
                                             std::shared_ptr<IDataStorageManager> dataStorage,
                                             bool persistenceEnabled,
                                             engine::EventDispatcher* events)
    : m_dataStorage(std::move(dataStorage)),
      m_settings(settings),
      m_persistenceEnabled(persistenceEnabled && m_dataStorage != nullptr),
      m_events(events) {
    reset();
    resetLevelUpReward();
}

// Goes back to the stored state, or to the starting values without persistence. The level-up
// reward totals are left as they are, which is why the constructor clears them separately.
void PlayerProgressManager::reset() {
    clearCurrentLevel();
    configUserFromBackup();
}

void PlayerProgressManager::note(const std::string& key, const std::string& value,
                                 const std::string& problem) {
    std::string line = "stored player state: " + key + ": \"" + value + "\" " + problem;
    std::cerr << line << '\n';
    m_loadNotes.push_back(std::move(line));
}

void PlayerProgressManager::configUserFromBackup() {
    m_loadNotes.clear();
    // Drops round texts set since the last load, so getRoundState goes back to what the store
    // holds.
    m_roundStates.clear();
    if (!m_persistenceEnabled) {
        m_currentCredits = m_settings.getStartingCredits();
        m_currentXp = m_settings.getStartingXp();
        m_currentStars = m_settings.getStartingStars();
        m_betIndex = m_settings.getStartingBetIndex();
        m_totalSessions = 1;
        m_totalSpins = 0;
        m_purchasedProducts.clear();
        m_validBets = m_settings.getValidBetsForPlayerStarLevel(m_currentStars);
        return;
    }

    auto read = [this](const char* key) { return m_dataStorage->getStringForKey(key, ""); };
    // A stored value that cannot be read is noted and replaced by the default.
    auto readNumber = [&](const char* key, auto fallback, auto parse, const char* expected) {
        const std::string text = read(key);
        // A missing key reads as an empty text, so a first start takes the defaults without
        // leaving notes.
        if (text.empty()) {
            return fallback;
        }
        if (auto value = parse(text)) {
            return static_cast<decltype(fallback)>(*value);
        }
        note(key, text, std::string("is not ") + expected + "; using the default");
        return fallback;
    };

    m_currentCredits = readNumber(CREDITS_KEY, m_settings.getStartingCredits(), parseCredits,
                                  "a whole number of coins");
    m_currentXp = readNumber(XP_KEY, m_settings.getStartingXp(), parseXp,
                             "an experience value from 0 to 10^15");
    m_currentStars = readNumber(
        STARS_KEY, m_settings.getStartingStars(),
        [](const std::string& t) {
            auto v = parseWhole<int>(t);
            return v && *v >= 0 && *v <= MAX_STARS ? v : std::nullopt;
        },
        "a star level from 0 to 1000000");
    // For an unsigned type from_chars takes no minus sign, so "-1" is noted and replaced instead
    // of wrapping to a huge count.
    m_totalSessions = readNumber(SESSIONS_KEY, 0u, parseWhole<unsigned int>, "a session count");
    m_totalSpins = readNumber(SPINS_KEY, 0u, parseWhole<unsigned int>, "a spin count");
    m_betIndex =
        readNumber(BET_KEY, m_settings.getStartingBetIndex(), parseWhole<int>, "a bet index");

    m_purchasedProducts.clear();
    const std::string arrays = read(ARRAYS_KEY);
    if (!arrays.empty()) {
        rapidjson::Document document;
        // Iterative: a stored text nested a million levels deep must not reach the stack.
        document.Parse<rapidjson::kParseIterativeFlag>(arrays.c_str(), arrays.size());
        // IsObject has to be tested before FindMember, which RapidJSON allows on objects alone. A
        // missing or null "purchases" member counts as an empty list and leaves no note.
        if (document.HasParseError() || !document.IsObject()) {
            note(ARRAYS_KEY, arrays, "is not a JSON object; the purchase list starts empty");
        } else if (auto purchases = document.FindMember("purchases");
                   purchases != document.MemberEnd() && !purchases->value.IsNull()) {
            if (!purchases->value.IsArray()) {
                note(ARRAYS_KEY, arrays, "has a \"purchases\" member that is not a list");
            } else {
                for (const auto& element : purchases->value.GetArray()) {
                    if (element.IsString()) {
                        // The length is passed along so that a text with an embedded zero
                        // character is kept whole.
                        m_purchasedProducts.emplace_back(element.GetString(),
                                                         element.GetStringLength());
                    } else {
                        note(ARRAYS_KEY, arrays, "holds a purchase that is not a text; skipped");
                    }
                }
            }
        }
    }

    // The ladder depends on the stars and the index check depends on the ladder, so this must
    // follow both reads.
    m_validBets = m_settings.getValidBetsForPlayerStarLevel(m_currentStars);
    clampBetIndex("is outside the bet ladder of the stored star level");
}

// With five bets, index 7 becomes 4 and -2 becomes 0. An empty ladder makes last -1, so even index
// 0 is noted and stays 0; the max keeps the upper bound from falling below the lower one, which
// std::clamp does not allow.
void PlayerProgressManager::clampBetIndex(const char* reason) {
    const int last = static_cast<int>(m_validBets.size()) - 1;
    if (m_betIndex >= 0 && m_betIndex <= last) {
        return;
    }
    const int clamped = std::clamp(m_betIndex, 0, std::max(last, 0));
    note(BET_KEY, std::to_string(m_betIndex),
         std::string(reason) + "; using bet index " + std::to_string(clamped));
    m_betIndex = clamped;
}

PlayerProgressManager::BatchedBackup::BatchedBackup(PlayerProgressManager& progress)
    : m_progress(progress) {
    ++m_progress.m_heldBackups;
}

// Guards may nest: an inner one just lowers the count. The last one writes if backupUser was
// called meanwhile, and by then the count is zero, so that call is not held again. The manager
// must outlive its guards.
PlayerProgressManager::BatchedBackup::~BatchedBackup() {
    if (--m_progress.m_heldBackups == 0 && m_progress.m_backupHeld) {
        m_progress.m_backupHeld = false;
        m_progress.backupUser();
    }
}

void PlayerProgressManager::backupUser() const {
    if (!m_persistenceEnabled) {
        return;
    }
    // Just remembers that a write is due. The values are taken when the last guard ends, so the
    // state written is the one at that moment.
    if (m_heldBackups > 0) {
        m_backupHeld = true;
        return;
    }
    char xpText[64];
    std::snprintf(xpText, sizeof xpText, "%f", static_cast<double>(m_currentXp));

    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.StartObject();
    writer.Key("purchases");
    writer.StartArray();
    for (const std::string& product : m_purchasedProducts) {
        writer.String(product.c_str(), static_cast<rapidjson::SizeType>(product.size()));
    }
    writer.EndArray();
    writer.EndObject();

    m_dataStorage->saveStringForKey(CREDITS_KEY, std::to_string(m_currentCredits));
    m_dataStorage->saveStringForKey(XP_KEY, xpText);
    m_dataStorage->saveStringForKey(STARS_KEY, std::to_string(m_currentStars));
    m_dataStorage->saveStringForKey(BET_KEY, std::to_string(m_betIndex));
    m_dataStorage->saveStringForKey(SESSIONS_KEY, std::to_string(m_totalSessions));
    m_dataStorage->saveStringForKey(SPINS_KEY, std::to_string(m_totalSpins));
    m_dataStorage->saveStringForKey(ARRAYS_KEY, std::string(buffer.GetString(), buffer.GetSize()));
    for (const auto& [level, round] : m_roundStates) {
        m_dataStorage->saveStringForKey(roundStateKey(level), round);
    }
    // Comes after all the saves so that one flush covers the whole state, rounds included.
    m_dataStorage->storeNow();
}

std::string PlayerProgressManager::roundStateKey(int level) {
    return "player_round_level" + std::to_string(level);
}

// Pass an empty text to end a round. The entry stays in the map, so the empty text overwrites the
// stored one at the next write and getRoundState does not fall back to the old round.
void PlayerProgressManager::setRoundState(int level, std::string text) {
    m_roundStates[level] = std::move(text);
}

std::string PlayerProgressManager::getRoundState(int level) const {
    // The map comes first because it may hold a text newer than the one in the store.
    auto found = m_roundStates.find(level);
    if (found != m_roundStates.end()) {
        return found->second;
    }
    if (!m_persistenceEnabled) {
        return std::string();
    }
    return m_dataStorage->getStringForKey(roundStateKey(level), "");
}

// Credits are changed before the event goes out, so a listener that reads them gets the new
// amount. The payload points to a local bool that ends with this call; listeners must not keep the
// pointer.
void PlayerProgressManager::changeCreditsBy(long long delta, bool animate, bool notify) {
    m_currentCredits = addCredits(m_currentCredits, delta);
    backupUser();
    if (notify && m_events != nullptr) {
        bool payload = animate;
        m_events->dispatchCustomEvent(events::PLAYER_CREDITS_UPDATED, &payload);
    }
}

// Compares the full experience with each limit in turn, subtracting nothing between steps. With
// 250 experience and limits of 100, 200 and 300 from the current star on, two limits are reached
// and the result is two stars higher.
int PlayerProgressManager::calculateStarsFromXp() const {
    // A star whose limit is not positive (bets too small to earn experience) cannot be passed;
    // without this check the loop would never end.
    constexpr int kMaxStarsPerCall = 10000;
    // The inner min keeps the difference from going negative; at MAX_STARS no step is left.
    const int maxSteps =
        std::min(kMaxStarsPerCall, MAX_STARS - std::min(m_currentStars, MAX_STARS));
    int k = 0;
    for (; k < maxSteps; ++k) {
        const float limit = m_settings.getXpLimitForStar(m_currentStars + k);
        // Written as a negation so that a NaN limit stops the loop too.
        if (!(limit > 0.0f) || std::floor(m_currentXp / limit) < 1.0f) {
            break;
        }
    }
    return m_currentStars + k;
}

// Swaps the ladder but keeps the bet index where it still fits, so the same index may now mean
// another bet. Pays no reward and writes nothing itself.
void PlayerProgressManager::updatePlayerStarLevel(int stars) {
    m_currentStars = stars;
    m_validBets = m_settings.getValidBetsForPlayerStarLevel(stars);
    clampBetIndex("is outside the bet ladder of the new star level");
}

// A non-finite amount is ignored, though the star check and the write still run. One call pays one
// reward, for the star reached, even if several are passed. The limit of the last star passed is
// then taken off: 250 experience with limits of 100 and 200 leaves 50.
void PlayerProgressManager::addXp(float xp) {
    if (std::isfinite(xp)) {
        m_currentXp = std::clamp(m_currentXp + xp, 0.0f, MAX_XP);
    }
    const int stars = calculateStarsFromXp();
    if (stars != m_currentStars) {
        updatePlayerStarLevel(stars);
        m_rewardMaxBet = m_settings.getMaxBetForStars(stars);
        const long long reward = levelUpReward(m_settings.getMaxBetCoeff(), m_rewardMaxBet);
        changeCreditsBy(reward, false, false);
        // The coins add up over level-ups until resetLevelUpReward, while m_rewardMaxBet holds the
        // latest star's bet.
        m_rewardCredits = addCredits(m_rewardCredits, reward);
        m_currentXp = std::max(m_currentXp - m_settings.getXpLimitForStar(stars - 1), 0.0f);
    }
    backupUser();
}

float PlayerProgressManager::addXpForSpin(int bet) {
    const float xp = m_settings.getXpPerSpin(bet);
    addXp(xp);
    return xp;
}

void PlayerProgressManager::addXpForRubies(int amount) {
    addXp(m_settings.getXpPerRuby(amount));
}

float PlayerProgressManager::getXpPerRubyForCurrentBet(int) const {
    return m_settings.getXpPerRuby(getPlayerCurrentBet());
}

// Clamps again because loading without persistence takes the starting index unchecked: index 9 on
// a ladder of four gives the fourth bet. An empty ladder gives 0.
int PlayerProgressManager::getPlayerCurrentBet() const {
    if (m_validBets.empty()) {
        return 0;
    }
    return m_validBets[static_cast<std::size_t>(
        std::clamp(m_betIndex, 0, static_cast<int>(m_validBets.size()) - 1))];
}

// Out-of-range values are clamped without a note, and nothing is written until the next backup.
void PlayerProgressManager::setPlayerCurrentBetIndex(int index) {
    m_betIndex = std::clamp(index, 0, std::max(static_cast<int>(m_validBets.size()) - 1, 0));
}

bool PlayerProgressManager::isNextBetAvailable() const {
    // The size is cast before the subtraction, so an empty ladder gives -1 and not a huge unsigned
    // value.
    return m_betIndex < static_cast<int>(m_validBets.size()) - 1;
}

int PlayerProgressManager::nextValidBet() {
    if (isNextBetAvailable()) {
        ++m_betIndex;
    }
    return getPlayerCurrentBet();
}

int PlayerProgressManager::prevValidBet() {
    if (isPrevBetAvailable()) {
        --m_betIndex;
    }
    return getPlayerCurrentBet();
}

bool PlayerProgressManager::haveEnoughCreditsForSpin() const {
    return m_currentCredits >= getPlayerCurrentBet();
}

// Looks just at the rungs below the current one, so at index 0 the answer is false whatever the
// credits.
bool PlayerProgressManager::haveCreditsForAnyValidBet() const {
    for (int i = 0; i < m_betIndex && i < static_cast<int>(m_validBets.size()); ++i) {
        if (m_currentCredits >= m_validBets[static_cast<std::size_t>(i)]) {
            return true;
        }
    }
    return false;
}

// Steps down before it tests, so the bet drops at least one rung unless it is already the lowest.
// On a ladder of 10, 20, 50, 100 at index 3 with 30 credits, it passes 50 and stops at 20. If no
// lower bet can be paid, it ends at index 0.
void PlayerProgressManager::setMaxPossibleBet() {
    while (isPrevBetAvailable()) {
        --m_betIndex;
        if (haveEnoughCreditsForSpin()) {
            break;
        }
    }
}

long long PlayerProgressManager::levelUpReward(float maxBetCoeff, long long maxBet) {
    const float reward = maxBetCoeff * static_cast<float>(maxBet);
    // The largest int rounds up to 2^31 as a float, so whatever compares below it fits the cast.
    // The negated test sends NaN to the cap as well. A coefficient of 1.5 and a bet of 5 give 7.5,
    // cut to 7.
    if (!(reward < static_cast<float>(std::numeric_limits<int>::max()))) {
        return std::numeric_limits<int>::max();
    }
    return static_cast<int>(reward);
}

void PlayerProgressManager::resetLevelUpReward() {
    m_rewardCredits = 0;
    m_rewardMaxBet = 0;
}
