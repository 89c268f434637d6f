#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/events/EventDispatcher.h"
#include "engine/scene/Layer.h"

namespace engine {
class Button;
class Sprite;
class TextBMFont;
}  // namespace engine

// One card of the card game: its back shows until it is turned, then its face with the prize
// ("x5") or the higher-level picture.
class MagiLairCardNode : public engine::Node {
public:
    // `roundIndex` is the stage less one: each stage has its own card pictures.
    static engine::RefPtr<MagiLairCardNode> create(int roundIndex);

    void setBonusValue(int value);
    float getBonusValue() const { return static_cast<float>(m_value); }
    bool isFlipped() const { return m_flipped; }
    // Turns the card face up; false when it already was.
    bool runFlip();
    void runFlipAction(float seconds);
    void runScaleAction();

    bool init(int roundIndex);

private:
    void onReplaceImage();

    engine::Sprite* m_back = nullptr;
    engine::Sprite* m_face = nullptr;
    int m_value = 0;
    bool m_flipped = false;
};

// The card game: twelve face-down cards a stage; the first turned card that shows a value
// already turned in the stage ends it: two higher-level cards lead to the next stage (three at
// most), two prizes win bet x value. The win counts up, then goes to the callback (win,
// value x 12) and the layer removes itself. Swallows touches while on screen.
class MagiLairBonusGame : public engine::Layer {
public:
    static constexpr const char* LAYOUT_FILE = "MagiLairBonusGame.csb";
    static constexpr const char* SHEET = "MagiLairBonus.plist";
    using Finished = std::function<void(int win, int detail)>;

    static engine::RefPtr<MagiLairBonusGame> createWithCallback(
        Finished onFinished, int bet, const std::vector<std::vector<int>>& data);

    int getStage() const { return m_stage; }
    bool isBusy() const { return m_busy; }
    const std::vector<int>& getValues() const { return m_values; }
    MagiLairCardNode* getCard(int index) const;
    engine::Button* getCardButton(int index) const;
    std::string getGoalText() const;
    std::string getBonusText() const;
    int getCurrentBet() const { return m_bet; }
    void setCurrentBet(int bet) { m_bet = bet; }

    void onSelect(int card);

    bool init(Finished onFinished, int bet, const std::vector<std::vector<int>>& data);
    void onEnter() override;
    void onExit() override;
    ~MagiLairBonusGame() override;

private:
    void placeCards();
    void onHigherLevel();
    void onSuccess();
    void startNumberAnimation();
    void update(float dt) override;
    void endNumberAnimation();
    void closedDialog();
    void updateRewardLabel();
    void touchCallback(int card);

    Finished m_onFinished;
    int m_bet = 0;
    std::vector<std::vector<int>> m_data;
    int m_stage = 1;
    std::vector<int> m_values;
    std::vector<bool> m_opened;
    std::vector<int> m_pair;
    int m_matchedValue = 0;
    bool m_busy = false;
    bool m_closed = false;
    std::array<engine::Button*, 12> m_buttons{};
    std::array<engine::RefPtr<MagiLairCardNode>, 12> m_cards;
    engine::Node* m_background = nullptr;
    engine::TextBMFont* m_goalLabel = nullptr;
    engine::TextBMFont* m_bonusLabel = nullptr;
    long long m_counter = 0;
    long long m_total = 0;
    int m_music = -1;
    int m_counterSound = -1;
    engine::ListenerId m_touchListener = 0;
};

class MagiLairGameScreen {
public:
    static constexpr const char* RESOURCE_FOLDER = "ModuleMagiLairResources";
    static engine::RefPtr<MagiLairBonusGame> showMagiLairBonusGame(
        engine::Node* parent, int bet, MagiLairBonusGame::Finished onFinished,
        const std::string& levelPath, const std::string& resolution,
        const std::vector<std::vector<int>>& data);
};
