#pragma once

#include "engine/base/RefPtr.h"
#include "engine/scene/Scene.h"

class PlayerProgressManager;

// The empty scene that switches from one level to another while inside a level: when it
// enters the screen it makes `levelId` the player's current level and posts
// "OPEN_INGAME_SCENE", so the in-level scene is built anew for that level; the loading layer
// covers the frame in between. The player progress must outlive the scene.
class GameSceneReplacer : public engine::Scene {
public:
    static engine::RefPtr<GameSceneReplacer> create(PlayerProgressManager& playerProgress,
                                                    int levelId);
    GameSceneReplacer(PlayerProgressManager& playerProgress, int levelId)
        : m_playerProgress(playerProgress), m_levelId(levelId) {}
    void onEnter() override;

protected:
    ~GameSceneReplacer() override = default;

private:
    PlayerProgressManager& m_playerProgress;
    int m_levelId;
    bool m_posted = false;
};
