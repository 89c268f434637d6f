#pragma once

// The process-wide service modules end here, not in static destruction: several of them reach
// other services as they go (the level catalogue tells the backend client to forget it, the
// configuration store leaves the host bridge, the sound service stops the player, the mixer
// posts to the director's queue), and static destruction runs in no order we choose.
//
// stopGameServices() destroys every module singleton the game may have made, in the reverse of
// the order the modules start in (sounds and the level catalogue before the backend client,
// the configuration store last), then the process-wide audio player. Singletons never made are
// skipped; any of them may be made again afterwards (a new game in the same process). Call it
// after the scenes and managers that use the services are gone and before the director and the
// window.
void stopGameServices();
