/*
 * Passes the rate step of a placement to the shared rate popup and reports the step done when the
 * popup calls back, ignoring both reported numbers.
 */
#include "game/modules/placement/PlacementRateHandler.h"

#include <utility>

#include "game/modulecommon/RateModule.h"

void PlacementRateHandler::handlePlacementTask(const std::string& /*name*/,
                                               const std::string& /*kind*/,
                                               std::function<void()> done, engine::Node* parent) {
    RateModule::getInstance()->showRatePopup(
        parent, [done = std::move(done)](int /*closeType*/, int /*coins*/) {
            if (done) {
                done();
            }
        });
}
