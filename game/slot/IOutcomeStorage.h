/*
 * Lets the code that produces spin results stay independent of how they are kept: results are
 * pushed in and the spin's totals read back through one stateless interface.
 */
#pragma once

#include <vector>

#include "game/slot/SlotTypes.h"
#include "game/slot/TriggerData.h"
#include "game/slot/WinData.h"

// The sink through which the slot engine reports what a spin produced.
class IOutcomeStorage {
public:
    virtual void addWin(const std::vector<WinData>& wins) = 0;
    virtual void addTriggers(const std::vector<TriggerData>& triggers) = 0;
    virtual void addRubies(const std::vector<TilePosition>& positions) = 0;
    // Returns a reference, so an implementation needs a vector that outlives the call.
    virtual const std::vector<WinData>& getWinDataArray() const = 0;
    virtual void spinIsStarting(long long bet) = 0;
    virtual void spinIsEnded() = 0;
    virtual long long getCurrentSpinWinCredits() const = 0;
    virtual int getCurrentSpinRubiesCount() const = 0;
    virtual void setCurrentGameMode(GameMode mode) = 0;
    virtual ~IOutcomeStorage() = default;
};
