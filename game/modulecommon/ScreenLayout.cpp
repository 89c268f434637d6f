/*
 * Helpers for screens built from layout files. addCentredBox joins the main steps: addLayout loads
 * the file and attaches its root, the finder looks up the box and logs a miss, and centreOnScreen
 * places it. The helpers that take a node or widget pointer accept null, so a screen can pass on a
 * failed lookup and go on without that widget.
 */
#include "game/modulecommon/ScreenLayout.h"

#include <cstdio>

#include "engine/layout/LayoutLoader.h"
#include "engine/scene/Director.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/Widget.h"
#include "game/modulecommon/CommonModuleUtils.h"
#include "game/modulecommon/ModuleLog.h"

namespace screen_layout {

void logToModules(const char* file, const char* name) {
    modulecommon::logModuleLine(std::string(file) + ": no node \"" + name +
                                "\" of the expected kind");
}

void logToPopups(const char* file, const char* name) {
    std::fprintf(stderr, "[popup] %s: no widget \"%s\" of the expected kind\n", file, name);
}

void logToPayTable(const char* file, const char* name) {
    std::fprintf(stderr, "[paytable] %s: no widget \"%s\" of the expected kind\n", file, name);
}

void logToHud(const char* file, const char* name) {
    std::fprintf(stderr, "[hud] %s: no node \"%s\" of the expected kind\n", file, name);
}

engine::RefPtr<engine::Node> addLayout(engine::Node& screen, const char* file, RootSize size) {
    engine::RefPtr<engine::Node> root = engine::LayoutLoader::tryCreateNode(file);
    if (!root) {
        return nullptr;
    }
    // Both other sizes need the resize; only VisibleScreenLaidOut goes on to the layout pass,
    // which must come second because it arranges the widgets for the new size.
    if (size != RootSize::AsLoaded) {
        root->setContentSize(engine::Director::getInstance()->getVisibleSize());
    }
    if (size == RootSize::VisibleScreenLaidOut) {
        engine::doLayout(root.get());
    }
    screen.addChild(root);
    return root;
}

// With origin (0, 60) and visible size 640 x 960, `fromOrigin` gives (320, 540).
engine::Vec2 visibleCentre(bool fromOrigin) {
    engine::Director* director = engine::Director::getInstance();
    const engine::Size size = director->getVisibleSize();
    const engine::Vec2 origin = fromOrigin ? director->getVisibleOrigin() : engine::Vec2();
    return engine::Vec2(origin.x + size.width / 2, origin.y + size.height / 2);
}

void centreOnScreen(engine::Node* box, bool fromOrigin) {
    if (box) {
        box->setPosition(visibleCentre(fromOrigin));
    }
}

engine::Node* addCentredBox(engine::Node& screen, const WidgetFinder& widgets, const char* box,
                            RootSize size, engine::RefPtr<engine::Node>* root) {
    engine::RefPtr<engine::Node> loaded = addLayout(screen, widgets.name, size);
    // Written before the failure check, so the caller's root becomes null on a failed load instead
    // of keeping an old value.
    if (root) {
        *root = loaded;
    }
    if (!loaded) {
        return nullptr;
    }
    engine::Node* found = widgets.find<engine::Node>(loaded.get(), box);
    // Uses the default without the visible origin. A missing box is already logged by the finder,
    // and the null passes through to the caller.
    centreOnScreen(found);
    return found;
}

void onTap(engine::Button* button, std::function<void()> handler) {
    if (!button) {
        return;
    }
    // The button's own sound is cleared because the screen plays the click; otherwise it could be
    // heard twice.
    button->setClickSound(nullptr);
    button->addTouchEventListener(
        [handler = std::move(handler)](engine::Widget*, engine::Widget::TouchEventType type) {
            // Other touch phases are ignored, so the handler doesn't run on the press or when the
            // touch is cancelled.
            if (type == engine::Widget::TouchEventType::Ended) {
                handler();
            }
        });
}

void setText(engine::Text* label, const std::string& text) {
    if (label) {
        label->setString(text);
    }
}

void setAndFit(engine::Text* label, const std::string& text) {
    if (label) {
        // The text is set first, since the fit depends on the string the label now holds.
        label->setString(text);
        CommonModuleUtils::autofitString(label);
    }
}

void setVisible(engine::Node* node, bool visible) {
    if (node) {
        node->setVisible(visible);
    }
}

}  // namespace screen_layout
