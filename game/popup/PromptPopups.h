#pragma once

namespace engine {
class Node;
}

// The popups of the share prompt and the version update alert, and the one call that hands
// all prompt popups (rate, share, update) to their modules. The modules keep the rules; these
// only show message boxes (Normal/ExcitingPopup) and pass the buttons back. The button
// receivers are process-wide and always reach the module singleton, never a popup, so a popup
// may outlive or be destroyed before its module's answer.
namespace prompt_popups {

// Sets the presenters of RateModule, XPlatformShareHandler and VersionUpdateModule. Called once
// by the composition root after the modules' start (and by tests).
void install();

// The share prompt on `parent`: the rewarded exciting popup or the plain one. False without a
// parent or when the layout cannot be loaded (the module then answers (0, "")).
bool showSharePrompt(engine::Node* parent, bool rewarded);
// "Success!" after an unrewarded share; its button (or cross, or back key) confirms the share.
bool showShareSuccess(engine::Node* parent);
// The update alert: one button when `forced`, else update or later.
bool showUpdateAlert(engine::Node* parent, bool forced);

}  // namespace prompt_popups
