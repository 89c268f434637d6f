/*
 * Gives each custom event name one shared constant, so the code that posts an event and the code
 * that listens for it use the same text. A misspelt constant fails to compile, whereas a misspelt
 * literal would be an event nobody hears.
 */
#pragma once

#include <string>

// Every custom event name the game posts or listens for. Names are exact (case matters).
namespace events {

// Inline gives the whole program one string object per name; a plain const would give each source
// file its own copy.
inline const std::string APP_COMES_BACKGROUND = "APP_COMES_BACKGROUND";
inline const std::string APP_COMES_FOREGROUND = "APP_COMES_FOREGROUND";
inline const std::string ADS_LIMIT_SESSION_ENDED = "ADS_LIMIT_SESSION_ENDED";
inline const std::string LOCAL_NOTIFICATION_REGISTER = "LOCAL_NOTIFICATION_REGISTER";
inline const std::string LOCAL_NOTIFICATION_CANCEL = "LOCAL_NOTIFICATION_CANCEL";
inline const std::string MAINMENU_LOADED_EVENT = "MAINMENU_LOADED_EVENT";
inline const std::string BACKBUTTON_PRESSED_EVENT = "BACKBUTTON_PRESSED_EVENT";
inline const std::string OPEN_INGAME_SCENE = "OPEN_INGAME_SCENE";
inline const std::string OPEN_MAIN_MENU_SCENE = "OPEN_MAIN_MENU_SCENE";
inline const std::string OPEN_SETTINGS_POPUP = "OPEN_SETTINGS_POPUP";
inline const std::string OPEN_GAME_MENU_POPUP = "OPEN_GAME_MENU_POPUP";
inline const std::string OPEN_PURCHASE_SHOP = "OPEN_PURCHASE_SHOP";
inline const std::string OPEN_PURCHASE_MINI_SHOP = "OPEN_PURCHASE_MINI_SHOP";
inline const std::string OPEN_FREE_COINS_POPUP = "OPEN_FREE_COINS_POPUP";
inline const std::string OPEN_LEADERBOARD_POPUP = "OPEN_LEADERBOARD_POPUP";
inline const std::string OPEN_DOWNLOAD_FAILURE_POPUP = "OPEN_DOWNLOAD_FAILURE_POPUP";
inline const std::string START_HOME_WHEEL_SPIN = "START_HOME_WHEEL_SPIN";
inline const std::string UNSUPPORTED_LEVEL_SELECTED = "UNSUPPORTED_LEVEL_SELECTED";
// This text is also the end of "UNSUPPORTED_LEVEL_SELECTED", so names must be compared whole, not
// by suffix.
inline const std::string LEVEL_SELECTED = "LEVEL_SELECTED";
inline const std::string LEVEL_BUNDLE_DOWNLOAD_EVENT = "LEVEL_BUNDLE_DOWNLOAD_EVENT";
inline const std::string LEVEL_BUNDLE_RETRY_DOWNLOAD_EVENT = "LEVEL_BUNDLE_RETRY_DOWNLOAD_EVENT";
inline const std::string LEVEL_BUTTON_DOWNLOAD_EVENT = "LEVEL_BUTTON_DOWNLOAD_EVENT";
// PlayerProgressManager::changeCreditsBy posts this after the credits have changed, with a pointer
// to a bool that carries its animate argument. The level-up reward in addXp is paid with notify
// off and posts nothing.
inline const std::string PLAYER_CREDITS_UPDATED = "PLAYER_CREDITS_UPDATED";
// The text differs from the constant's name, so a search for one does not find the other.
inline const std::string ANIMATION_CONTAINER_COINS_ANIMATION_EVENT =
    "AnimationContainer_CoinsAnimationEvent";
inline const std::string INAPP_PURCHASE_DONE = "INAPP_PURCHASE_DONE";
inline const std::string INAPP_PURCHASE_MANAGED_BACKGROUND_TASK_STARTED =
    "INAPP_PURCHASE_MANAGED_BACKGROUND_TASK_STARTED";
// Both neighbouring names end in this same text, yet they are separate events.
inline const std::string MANAGED_BACKGROUND_TASK_STARTED = "MANAGED_BACKGROUND_TASK_STARTED";
inline const std::string X_SHARE_MANAGED_BACKGROUND_TASK_STARTED =
    "X_SHARE_MANAGED_BACKGROUND_TASK_STARTED";
inline const std::string ON_PLACEMENT_ENDED = "ON_PLACEMENT_ENDED";
inline const std::string ON_VERSION_UPDATE_ENDED = "ON_VERSION_UPDATE_ENDED";
// Mixed case, unlike the names around it; changing the case would make it a different event.
inline const std::string FIRST_RUN_TIME_TO_SPIN = "FirstRunTimeToSpin";
inline const std::string GAME_MODE_CHANGED_EVENT = "GAME_MODE_CHANGED_EVENT";
inline const std::string UPDATE_FREE_SPIN_COUNT = "UPDATE_FREE_SPIN_COUNT";
inline const std::string SPIN_BTN_PRESSED_EVENT = "SPIN_BTN_PRESSED_EVENT";
inline const std::string RESET_SPIN_BUTTON = "RESET_SPIN_BUTTON";
inline const std::string SPINLINE_STOPPED = "SPINLINE_STOPPED";
inline const std::string SPIN_ENDED_EVENT = "SPIN_ENDED_EVENT";

}  // namespace events
