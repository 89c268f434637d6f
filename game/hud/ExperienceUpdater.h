#pragma once

#include "engine/base/Geometry.h"

namespace engine {
class LoadingBar;
class Scheduler;
class Text;
}  // namespace engine
class GameSettingsManager;

// The animated experience panel: the star level, the experience value and the bar of the
// current star fill towards their targets at a quarter of a star's range per second, rolling
// over to the next star when the bar is full. The labels and the bar belong to the HUD and
// must outlive the updater; the updater stops its ticks when destroyed.
class ExperienceUpdater {
public:
    static constexpr float FILL_SPEED = 25.0f;
    static constexpr const char* PROCESS_KEY = "processSelectorKey";

    ExperienceUpdater(engine::Text* starsLabel, const engine::Size& starsSize,
                      engine::Text* experienceLabel, const engine::Size& experienceSize,
                      engine::LoadingBar* progressBar, int stars, float experience,
                      const GameSettingsManager& settings);
    ~ExperienceUpdater();
    ExperienceUpdater(const ExperienceUpdater&) = delete;
    ExperienceUpdater& operator=(const ExperienceUpdater&) = delete;

    // New targets (stars truncated); starts the fill when there is something to show.
    void update(float stars, float experience);
    void process(float dt);
    bool needsProcessing() const;
    void updateView();
    float calculateProgressBarPercentage() const;
    // One hundredth of the star's range.
    float getRubiesIncrement(float limit) const { return limit * 0.01f; }

    int getShownStars() const { return m_shownStars; }
    float getShownExperience() const { return m_shownExperience; }
    float getPercentage() const { return m_percentage; }
    bool isProcessing() const;

private:
    int m_targetStars;
    int m_shownStars;
    float m_targetExperience;
    float m_shownExperience;
    engine::Size m_starsSize;
    engine::Size m_experienceSize;
    engine::Text* m_starsLabel;
    engine::Text* m_experienceLabel;
    engine::LoadingBar* m_progressBar;
    const GameSettingsManager& m_settings;
    float m_percentage = 0.0f;
    engine::Scheduler& m_scheduler;
};
