#pragma once

#include <functional>
#include <string>

#include "engine/base/RefPtr.h"
#include "engine/scene/Node.h"

namespace engine {
class Button;
class Text;
}  // namespace engine

// What the screens built from a layout file share: loading the file under the screen, centring
// its box on the visible screen, finding widgets by name with a line naming the file and the
// widget when one is missing, and wiring buttons. Plain functions over nodes the caller owns;
// nothing here keeps a pointer past the call.
namespace screen_layout {

// How a family of screens reports a node its layout file lacks; each keeps its own log line.
using MissingNodeLog = void (*)(const char* file, const char* name);

// "<file>: no node "<name>" of the expected kind", through the module log.
void logToModules(const char* file, const char* name);
// "[popup] <file>: no widget "<name>" of the expected kind", on standard error.
void logToPopups(const char* file, const char* name);
// "[paytable] <file>: no widget "<name>" of the expected kind", on standard error.
void logToPayTable(const char* file, const char* name);
// "[hud] <file>: no node "<name>" of the expected kind", on standard error.
void logToHud(const char* file, const char* name);

// Finds the widgets of one layout file: every lookup that fails is logged with the file's name.
struct WidgetFinder {
    const char* name;  // the layout file
    MissingNodeLog logMissing = logToModules;

    // The named descendant of `parent` of kind T; null (logged) when `parent` is null or has
    // none of that kind.
    template <class T>
    T* find(engine::Node* parent, const char* node) const {
        T* found = parent ? parent->getDescendantByName<T>(node) : nullptr;
        if (!found) {
            logMissing(name, node);
        }
        return found;
    }
};

enum class RootSize {
    AsLoaded,              // the root keeps the size the file gives it
    VisibleScreen,         // the root takes the visible size before it is added
    VisibleScreenLaidOut,  // as VisibleScreen, and its widgets are laid out again for that size
};

// Loads `file` and adds its root to `screen`; null when the file cannot be read (the loader
// says why). The screen owns the root; the returned hold may be kept or dropped.
engine::RefPtr<engine::Node> addLayout(engine::Node& screen, const char* file,
                                       RootSize size = RootSize::AsLoaded);

// The middle of the visible screen; from the visible origin when `fromOrigin`.
engine::Vec2 visibleCentre(bool fromOrigin = false);

// Places `box` (when there is one) at the middle of the visible screen.
void centreOnScreen(engine::Node* box, bool fromOrigin = false);

// addLayout of `widgets`' file, then the root's descendant `box` found through `widgets` and
// centred on the screen: the box, or null when the file cannot be read or lacks the box.
// `root`, when given, receives the root (null when the file cannot be read).
engine::Node* addCentredBox(engine::Node& screen, const WidgetFinder& widgets, const char* box,
                            RootSize size = RootSize::AsLoaded,
                            engine::RefPtr<engine::Node>* root = nullptr);

// A tap ending on the button calls `handler`; the screen plays the click itself, once.
void onTap(engine::Button* button, std::function<void()> handler);

void setText(engine::Text* label, const std::string& text);
// The text, scaled down to fit the label's own box.
void setAndFit(engine::Text* label, const std::string& text);
void setVisible(engine::Node* node, bool visible);

}  // namespace screen_layout
