/*
 * Creates the loading layer in a near-black, partly transparent colour.
 */
#include "game/app/CommonLoadingLayer.h"
#include "game/modulecommon/CommonModuleUtils.h"

engine::RefPtr<CommonLoadingLayer> CommonModuleUtils::getLoadingLayer() {
    return CommonLoadingLayer::create(engine::Color4B{0, 2, 12, 180});
}
