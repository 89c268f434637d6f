#include "game/economy/GameSettingsManager.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/files/FileUtils.h"
#include "game/economy/GameSettingsParser.h"

GameSettingsManager::GameSettingsManager(const std::string& path) : m_report(path) {
    // Found through the engine's search paths, like every packaged file.
    std::string error;
    auto text = engine::FileUtils::getInstance().getStringFromFile(path, &error);
    if (!text) {
        m_report.add(
            "", "cannot read the game settings file (" + error + "); the economy cannot start");
        return;
    }
    loadFromText(*text, m_report);
}

GameSettingsManager::GameSettingsManager(const GameSettingsData& data,
                                         const SimulationSettings& simulation)
    : m_data(data), m_simulation(simulation), m_report("GameSettings"), m_loaded(true) {}

bool GameSettingsManager::loadFromText(const std::string& text,
                                       engine::json::ConfigReport& report) {
    rapidjson::Document document;
    if (!engine::json::parseDocument(text, document, report)) {
        return false;
    }
    const GameSettingsParser parser;
    GameSettingsData data = parser.parseGameSettingsData(document, report);
    SimulationSettings simulation = parser.parseSimulationData(document, report);
    if (!report.ok()) {
        return false;
    }
    m_data = std::move(data);
    m_simulation = simulation;
    m_loaded = true;
    if (&report != &m_report) {
        m_report = report;
    }
    return true;
}

int GameSettingsManager::getValidBetCountForLevel(int starLevel) const {
    const std::vector<int>& allowed = m_data.allowedBetsCount;
    const int level = std::max(starLevel, 0);
    const int n = static_cast<int>(allowed.size());
    if (n == 0) {
        return 1;  // no allowance loaded: the first rung only
    }
    if (level < n) {
        return std::clamp(allowed[level], 1, MAX_BET_COUNT);
    }
    const float extra = std::ceil(static_cast<float>(level - n + 1) /
                                  static_cast<float>(m_data.betIncrementAfterLevels));
    const float count = static_cast<float>(allowed[n - 1]) + extra;
    return static_cast<int>(std::min(count, static_cast<float>(MAX_BET_COUNT)));
}

std::vector<int> GameSettingsManager::getValidBetsForPlayerStarLevel(int starLevel) const {
    // Not cached: the lists are short, and a cache would make this const call unsafe for the
    // simulation threads that share the manager.
    const std::vector<int>& ladder = m_data.validBets;
    const std::size_t count = static_cast<std::size_t>(getValidBetCountForLevel(starLevel));
    if (count <= ladder.size()) {
        return std::vector<int>(ladder.begin(), ladder.begin() + static_cast<long>(count));
    }
    std::vector<int> bets = ladder;
    bets.reserve(count);
    while (bets.size() < count) {
        const long long next = static_cast<long long>(bets.back()) + m_data.betSequenceIncrement;
        if (next > std::numeric_limits<int>::max()) {
            break;  // the ladder ends at the largest bet a rung can hold
        }
        bets.push_back(static_cast<int>(next));
    }
    return bets;
}

long long GameSettingsManager::getMaxBetForStars(int starLevel) const {
    // The last rung of the level's ladder, worked out without building the ladder: the
    // experience limit asks for it on every spin that adds experience.
    const std::vector<int>& ladder = m_data.validBets;
    const long long count = getValidBetCountForLevel(starLevel);
    const long long step = m_data.betSequenceIncrement;
    if (ladder.empty() || count < 1) {
        return 0;  // no ladder at all: no bet
    }
    if (count <= static_cast<long long>(ladder.size())) {
        return ladder[static_cast<std::size_t>(count - 1)];
    }
    if (step < 1) {
        return getValidBetsForPlayerStarLevel(starLevel).back();  // a ladder that does not rise
    }
    // Each further rung adds the step, and the ladder ends at the last rung an int can hold.
    const long long last = ladder.back();
    const long long rungsThatFit = (std::numeric_limits<int>::max() - last) / step;
    const long long extraRungs =
        std::min(count - static_cast<long long>(ladder.size()), rungsThatFit);
    return last + extraRungs * step;
}

int GameSettingsManager::getStartingBetIndex() const {
    return static_cast<int>(getValidBetsForPlayerStarLevel(m_data.startingStars).size()) - 1;
}

long long GameSettingsManager::getMaxBetBelow(long long value, int starLevel) const {
    long long best = 0;
    for (int bet : getValidBetsForPlayerStarLevel(starLevel)) {
        if (bet < value && bet > best) {
            best = bet;
        }
    }
    return best;
}

float GameSettingsManager::getXpPerSpin(long long bet) const {
    return static_cast<float>(bet / XP_BET_DIVISOR);
}

float GameSettingsManager::getXpPerRuby(long long bet) const {
    return getXpPerSpin(bet) * RUBY_XP_FACTOR;
}

float GameSettingsManager::getXpLimitForStar(int star) const {
    if (star <= 0) {
        return STAR_ZERO_XP_LIMIT;
    }
    const float rubyXp = getXpPerRuby(getMaxBetForStars(star));
    if (star <= 9) {
        return rubyXp * (1.2f * static_cast<float>(star) + 6.0f);
    }
    return rubyXp * (4.0f * static_cast<float>(star));
}
