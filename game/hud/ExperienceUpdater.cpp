/*
 * Animates star level, experience and progress bar from the shown values towards the targets.
 * update stores new targets and schedules process if it is not already running; process advances
 * the shown values on each tick, redraws through updateView and unschedules itself once
 * needsProcessing says there is nothing left to fill.
 */
#include "game/hud/ExperienceUpdater.h"

#include <string>

#include "engine/scene/Director.h"
#include "engine/scheduler/Scheduler.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/app/TextUtils.h"
#include "game/economy/GameSettingsManager.h"
#include "game/modulecommon/CommonModuleUtils.h"

ExperienceUpdater::ExperienceUpdater(engine::Text* starsLabel, const engine::Size& starsSize,
                                     engine::Text* experienceLabel,
                                     const engine::Size& experienceSize,
                                     engine::LoadingBar* progressBar, int stars, float experience,
                                     const GameSettingsManager& settings)
    : m_targetStars(stars),
      m_shownStars(stars),
      m_targetExperience(experience),
      m_shownExperience(experience),
      m_starsSize(starsSize),
      m_experienceSize(experienceSize),
      m_starsLabel(starsLabel),
      m_experienceLabel(experienceLabel),
      m_progressBar(progressBar),
      m_settings(settings),
      m_scheduler(engine::Director::getInstance()->getScheduler()) {
    // Shown and target values start out equal, so the panel appears at once without a fill.
    m_percentage = calculateProgressBarPercentage();
    updateView();
}

ExperienceUpdater::~ExperienceUpdater() {
    // The scheduled tick captures this object, so it must not outlive it.
    m_scheduler.unschedule(PROCESS_KEY, this);
}

bool ExperienceUpdater::isProcessing() const {
    return m_scheduler.isScheduled(PROCESS_KEY, this);
}

void ExperienceUpdater::update(float stars, float experience) {
    m_targetStars = static_cast<int>(stars);
    m_targetExperience = experience;
    // A running fill reads the targets on every tick and picks up the new ones by itself.
    if (isProcessing()) {
        return;
    }
    if (needsProcessing()) {
        m_scheduler.schedule([this](float dt) { process(dt); }, this, 0.0f, PROCESS_KEY);
    }
}

bool ExperienceUpdater::needsProcessing() const {
    // The star comparison keeps the fill going when the target experience is the smaller number,
    // as from star 4 with 900 to star 5 with 100. Lower targets alone start nothing.
    return m_shownStars < m_targetStars || m_targetExperience > m_shownExperience;
}

void ExperienceUpdater::process(float dt) {
    const float limit = m_settings.getXpLimitForStar(m_shownStars);
    // Adds a quarter of the range per second: with a limit of 1000 and a dt of 0.1 that is 10 *
    // 0.1 * 25 = 25.
    m_shownExperience += getRubiesIncrement(limit) * dt * FILL_SPEED;
    // Must come before the rollover test. With a limit of 1000, a target of 990 and 980 shown,
    // adding 25 gives 1005, which would otherwise tip into the next star. On earlier stars there
    // is no cap, because their bar has to fill completely.
    if (m_shownStars == m_targetStars && m_shownExperience > m_targetExperience) {
        m_shownExperience = m_targetExperience;
    }
    if (m_shownExperience >= limit) {
        // Any surplus over the limit is dropped, so each new star starts empty.
        m_shownExperience = 0.0f;
        m_shownStars += 1;
    }
    // Worked out after the rollover, so the bar uses the range of the star now shown.
    m_percentage = calculateProgressBarPercentage();
    updateView();
    if (!needsProcessing()) {
        m_scheduler.unschedule(PROCESS_KEY, this);
    }
}

float ExperienceUpdater::calculateProgressBarPercentage() const {
    const float limit = m_settings.getXpLimitForStar(m_shownStars);
    // A star without a range (broken settings) shows an empty bar rather than a division by 0.
    return limit > 0.0f ? m_shownExperience * 100.0f / limit : 0.0f;
}

void ExperienceUpdater::updateView() {
    // Labels and bar are each optional; a null one is skipped.
    if (m_starsLabel) {
        m_starsLabel->setString(std::to_string(m_shownStars));
        CommonModuleUtils::autofitString(m_starsLabel, m_starsSize, 0);
    }
    if (m_experienceLabel) {
        m_experienceLabel->setString(
            TextUtils::formatWithCommas(static_cast<double>(m_shownExperience), 0));
        CommonModuleUtils::autofitString(m_experienceLabel, m_experienceSize, 0);
    }
    if (m_progressBar) {
        m_progressBar->setPercent(m_percentage);
    }
}
