#pragma once

// Puts the bonus wheel in front of the player for
// BonusGameWheelSpinHandler::showBonusGameWheelSpinLayer.
class WheelSpinScreens {
public:
    static void installLayerPresenter();
};
