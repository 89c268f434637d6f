/*
 * Connects the bonus wheel's handler to its screen by registering a function that builds the
 * layer, adds it to the given parent and answers whether it was put up.
 */
#include "game/modules/screens/WheelSpinScreens.h"

#include "game/modules/screens/WheelSpinLayer.h"

void WheelSpinScreens::installLayerPresenter() {
    BonusGameWheelSpinHandler::setLayerPresenter(
        [](engine::Node* parent, engine::Node* originButton, int starsMultiplier,
           const modules::WheelSpinPlan& plan,
           BonusGameWheelSpinHandler::CompletionCallback complete) {
            if (!parent) {
                return false;
            }
            auto layer =
                WheelSpinLayer::create(starsMultiplier, originButton, plan, std::move(complete));
            if (!layer) {
                return false;
            }
            // From here the parent owns the layer; the local reference ends with the function.
            parent->addChild(layer);
            return true;
        });
}
