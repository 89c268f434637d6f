/*
 * Builds nodes from the JSON objects of a layout file. readLayoutNode looks up the object's "kind"
 * in a table, lets that kind's factory make the node and read its own keys, applies the keys
 * common to all kinds, and then calls itself for the children. An Include goes back through
 * LayoutLoader::load, so reading is recursive across files as well as within one. The kind table
 * and the include stack are static state shared by all loads and have no lock, so loads and
 * registrations must not overlap on different threads. Errors go to the report behind the JSON
 * object, and reading carries on where it can.
 */
#include "engine/layout/LayoutNodeReader.h"

#include <algorithm>
#include <map>

#include "engine/layout/JsonValues.h"
#include "engine/sprites/Sprite.h"
#include "engine/sprites/SpriteFrameCache.h"
#include "engine/ui/Button.h"
#include "engine/ui/CheckBox.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ListView.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

namespace engine {
namespace {

using json::JsonNode;
using layoutjson::numberInRange;
using layoutjson::numberOr;
using layoutjson::readColor;
using layoutjson::readSize;
using layoutjson::readVec2;

// How one kind is read: the factory makes the node from its object, and keys lists what that
// factory understands beyond COMMON_KEYS. The list serves the unknown-key warning, so a key the
// factory reads but the list lacks would be warned about.
struct Kind {
    LayoutLoader::KindFactory factory;
    std::vector<std::string> keys;
};

// Accepted on every kind. Most are applied by readCommon; "kind" and "children" are handled in
// readLayoutNode, and "comment" is let through without being read. A new common key has to be
// added here as well as where it is read.
const std::initializer_list<const char*> COMMON_KEYS = {
    "kind",     "name",    "tag",     "position", "anchor",  "size",         "scale",
    "rotation", "visible", "opacity", "color",    "zOrder",  "touchEnabled", "swallowTouches",
    "enabled",  "bright",  "layout",  "children", "comment",
};

// Shared by Text and TextBMFont. The font name goes first because the font size step below asks
// the widget which sort of font it now has.
void readText(Text& text, const JsonNode& object) {
    text.setFontName(object["font"].stringOr(""));
    // A bitmap font without "fontSize" keeps the size it has; any other font gets 24 when the key
    // is absent.
    if (object["fontSize"].exists() || !text.getWidgetFont().bitmapFont) {
        text.setFontSize(numberInRange(object["fontSize"], 24.0f, 1.0f, layoutjson::MAX_FONT_SIZE));
    }
    if (auto color = readColor(object["textColor"])) {
        text.setTextColor(*color);
    }
    // "left" and an absent key make no call and leave the widget's own alignment; an unknown word
    // is an error and changes nothing. The vertical case below works the same way with "top".
    const std::string hAlign = object["hAlign"].stringOr("left");
    if (hAlign == "center") {
        text.setTextHorizontalAlignment(TextHAlignment::Center);
    } else if (hAlign == "right") {
        text.setTextHorizontalAlignment(TextHAlignment::Right);
    } else if (hAlign != "left") {
        object["hAlign"].error("expected \"left\", \"center\" or \"right\"");
    }
    const std::string vAlign = object["vAlign"].stringOr("top");
    if (vAlign == "center") {
        text.setTextVerticalAlignment(TextVAlignment::Center);
    } else if (vAlign == "bottom") {
        text.setTextVerticalAlignment(TextVAlignment::Bottom);
    } else if (vAlign != "top") {
        object["vAlign"].error("expected \"top\", \"center\" or \"bottom\"");
    }
    // An empty outline object is enough to turn the outline on: it gives opaque black with size 1.
    // The size is cut to a whole number, so 2.7 becomes 2.
    if (JsonNode outline = object["outline"]; outline.exists() && outline.requireObject()) {
        text.enableOutline(readColor(outline["color"]).value_or(Color4B{0, 0, 0, 255}),
                           static_cast<int>(numberInRange(outline["size"], 1.0f, 0.0f, 64.0f)));
    }
    if (auto area = readSize(object["textArea"])) {
        text.setTextAreaSize(*area);
    }
    // Comes last, when the font, size, alignment and text area are already in place.
    text.setString(object["text"].stringOr(""));
}

// Reads the panel keys for a Layout and, through readScrollView, for scroll and list views too, so
// a change here reaches all three kinds.
void readLayoutPanel(Layout& layout, const JsonNode& object) {
    if (auto color = readColor(object["backgroundColor"])) {
        layout.setBackGroundColorType(Layout::BackGroundColorType::Solid);
        // Color3B has no alpha, so the fourth channel is passed on separately: 10, 20, 30, 128
        // becomes the colour 10, 20, 30 with opacity 128.
        layout.setBackGroundColor(Color3B{color->r, color->g, color->b});
        layout.setBackGroundColorOpacity(color->a);
    }
    layout.setBackGroundImage(object["backgroundImage"].stringOr(""));
    // The fallback is the panel's current setting and not a fixed value, because the scroll kinds
    // that share this code may start with a different one.
    layout.setClippingEnabled(object["clipping"].boolOr(layout.isClippingEnabled()));
    const std::string arrange = object["arrange"].stringOr("absolute");
    if (arrange == "vertical") {
        layout.setLayoutType(Layout::Type::Vertical);
    } else if (arrange == "horizontal") {
        layout.setLayoutType(Layout::Type::Horizontal);
    } else if (arrange != "absolute") {
        object["arrange"].error("expected \"absolute\", \"vertical\" or \"horizontal\"");
    }
}

// Unlike most of the panel keys, these settings are written even when their keys are absent:
// vertical, no bounce, inertia and scroll bar on. These defaults therefore override whatever the
// view was created with. "innerSize" is left to readLayoutNode.
void readScrollView(ScrollView& view, const JsonNode& object) {
    readLayoutPanel(view, object);
    const std::string direction = object["direction"].stringOr("vertical");
    if (direction == "vertical") {
        view.setDirection(ScrollView::Direction::Vertical);
    } else if (direction == "horizontal") {
        view.setDirection(ScrollView::Direction::Horizontal);
    } else if (direction == "both") {
        view.setDirection(ScrollView::Direction::Both);
    } else if (direction == "none") {
        view.setDirection(ScrollView::Direction::None);
    } else {
        object["direction"].error("expected \"vertical\", \"horizontal\", \"both\" or \"none\"");
    }
    view.setBounceEnabled(object["bounce"].boolOr(false));
    view.setInertiaScrollEnabled(object["inertia"].boolOr(true));
    view.setScrollBarEnabled(object["scrollBar"].boolOr(true));
}

// The files being included right now, to refuse a file that includes itself.
std::vector<std::string>& includeStack() {
    // Holds resolved file names, innermost last. The Include factory is what pushes and pops; a
    // file loaded directly from code is not entered.
    static std::vector<std::string> stack;
    return stack;
}

// The table of all kinds, filled with the built-in ones on the first call. Being a static inside a
// function, it is ready even for a registration made while other statics are still being set up.
std::map<std::string, Kind>& kinds() {
    static std::map<std::string, Kind> table = [] {
        std::map<std::string, Kind> t;
        // Another layout file's tree in place of this node; its timeline stays its own.
        t["Include"] = {
            [](const JsonNode& object) -> RefPtr<Node> {
                const auto file = object["file"].requireString();
                if (!file) {
                    return nullptr;
                }
                std::vector<std::string>& loading = includeStack();
                // Compares resolved names, so that a loop is found even when the same file is
                // written once as "Panel" and once as "Panel.csb".
                const std::string resolved = LayoutLoader::resolveFileName(*file);
                // Say code loads A, and A includes A. The first include pushes A and loads it
                // again; the include inside that copy finds A on the stack and is refused, which
                // makes the outer include fail as well. Chains without a repeat end at the size
                // test: with eight includes open, a ninth is turned down.
                if (std::find(loading.begin(), loading.end(), resolved) != loading.end() ||
                    loading.size() >= 8) {
                    object["file"].error("\"" + *file +
                                         "\" includes itself (or nests more than 8 "
                                         "files deep); remove the loop");
                    return nullptr;
                }
                // The push must come before the load, which may re-enter this factory, and the pop
                // right after it, so that the same file can be included again as a sibling.
                loading.push_back(resolved);
                LayoutFile included = LayoutLoader::load(*file);
                loading.pop_back();
                // A failed load still carries an empty root, so the result has to be judged by ok.
                // The inner file's message is copied into this report, which keeps the cause
                // visible from the outer file.
                if (!included.ok) {
                    object["file"].error("the included layout cannot be used: " + included.message);
                    return nullptr;
                }
                // This root becomes the node itself: the common keys of the Include object are
                // applied on top of it, and children listed there are added to those from the
                // file.
                return included.root;
            },
            {"file"}};
        t["Node"] = {[](const JsonNode&) -> RefPtr<Node> {
                         // A Widget rather than a bare Node, so that plain groups accept the touch
                         // keys and a "layout" policy.
                         RefPtr<Widget> node = Widget::create();
                         // A plain group is placed by its corner, like a node in the editor.
                         node->setAnchorPoint(Vec2());
                         return node;
                     },
                     {}};
        t["Layout"] = {[](const JsonNode& object) -> RefPtr<Node> {
                           RefPtr<Layout> layout = Layout::create();
                           readLayoutPanel(*layout, object);
                           return layout;
                       },
                       {"backgroundColor", "backgroundImage", "clipping", "arrange"}};
        t["Button"] = {
            [](const JsonNode& object) -> RefPtr<Node> {
                RefPtr<Button> button =
                    Button::create(object["normal"].stringOr(""), object["pressed"].stringOr(""),
                                   object["disabled"].stringOr(""));
                button->setPressedActionEnabled(object["zoomOnPress"].boolOr(false));
                button->setScale9Enabled(object["scale9"].boolOr(false));
                button->setZoomScale(numberOr(object["zoomScale"], 0.1f));
                // The title is a nested object that styles the button's own label. Its font size
                // falls back to 24 whatever the font, unlike in readText, which spares bitmap
                // fonts.
                if (JsonNode title = object["title"]; title.exists() && title.requireObject()) {
                    Text* label = button->getTitleRenderer();
                    label->setFontName(title["font"].stringOr(""));
                    label->setFontSize(
                        numberInRange(title["fontSize"], 24.0f, 1.0f, layoutjson::MAX_FONT_SIZE));
                    if (auto color = readColor(title["textColor"])) {
                        label->setTextColor(*color);
                    }
                    button->setTitleText(title["text"].stringOr(""));
                }
                return button;
            },
            {"normal", "pressed", "disabled", "zoomOnPress", "zoomScale", "title", "scale9"}};
        // One list for both text kinds, since both are read by readText; a key added there belongs
        // here too.
        const std::vector<std::string> textKeys = {"text",   "font",   "fontSize", "textColor",
                                                   "hAlign", "vAlign", "outline",  "textArea"};
        t["Text"] = {[](const JsonNode& object) -> RefPtr<Node> {
                         RefPtr<Text> text = Text::create();
                         readText(*text, object);
                         return text;
                     },
                     textKeys};
        t["TextBMFont"] = {[](const JsonNode& object) -> RefPtr<Node> {
                               RefPtr<TextBMFont> text = TextBMFont::create();
                               readText(*text, object);
                               return text;
                           },
                           textKeys};
        auto image = [](const JsonNode& object) -> RefPtr<Node> {
            RefPtr<ImageView> view = ImageView::create();
            view->setScale9Enabled(object["scale9"].boolOr(false));
            if (auto insets = object["capInsets"]; insets.exists()) {
                const auto values = insets.requireIntArray();
                // Exactly four whole numbers are wanted: [4, 4, 8] is reported and leaves the
                // insets alone. When the value is no integer array at all, values is empty and no
                // second message is added here.
                if (values && values->size() == 4) {
                    view->setCapInsets(
                        Rect(static_cast<float>((*values)[0]), static_cast<float>((*values)[1]),
                             static_cast<float>((*values)[2]), static_cast<float>((*values)[3])));
                } else if (values) {
                    insets.error("expected [x, y, width, height]");
                }
            }
            view->loadTexture(object["picture"].stringOr(""));
            return view;
        };
        t["ImageView"] = {image, {"picture", "scale9", "capInsets"}};
        t["Sprite"] = {[](const JsonNode& object) -> RefPtr<Node> {
                           // A picture that cannot be had leaves an empty sprite, with a message
                           // from the sprite naming the file: the layout still loads.
                           RefPtr<Sprite> sprite = Sprite::create();
                           const std::string picture = object["picture"].stringOr("");
                           // A sprite frame wins over a file of the same name. Sheets have to be
                           // in the cache before the layout is loaded, or the name is tried as a
                           // texture file instead.
                           if (SpriteFrameCache::getInstance().getSpriteFrameByName(picture)) {
                               sprite->setSpriteFrame(picture);
                           } else if (!picture.empty()) {
                               sprite->setTexture(picture);
                           }
                           sprite->setFlippedX(object["flipX"].boolOr(false));
                           sprite->setFlippedY(object["flipY"].boolOr(false));
                           return sprite;
                       },
                       {"picture", "flipX", "flipY"}};
        t["CheckBox"] = {[](const JsonNode& object) -> RefPtr<Node> {
                             RefPtr<CheckBox> box = CheckBox::create();
                             // The pictures are passed by position, so their order matters and
                             // must not follow the order of the key list below.
                             box->loadTextures({object["background"].stringOr(""),
                                                object["backgroundSelected"].stringOr(""),
                                                object["cross"].stringOr(""),
                                                object["backgroundDisabled"].stringOr(""),
                                                object["crossDisabled"].stringOr("")});
                             box->setSelected(object["selected"].boolOr(false));
                             return box;
                         },
                         {"background", "backgroundSelected", "cross", "backgroundDisabled",
                          "crossDisabled", "selected"}};
        t["Slider"] = {
            [](const JsonNode& object) -> RefPtr<Node> {
                RefPtr<Slider> slider = Slider::create();
                slider->loadTextures(
                    {object["bar"].stringOr(""), object["progressBar"].stringOr(""),
                     object["ballNormal"].stringOr(""), object["ballPressed"].stringOr(""),
                     object["ballDisabled"].stringOr("")});
                // Read as a whole number, while the LoadingBar below takes its percent as a float.
                slider->setPercent(object["percent"].intOr(0));
                return slider;
            },
            {"bar", "progressBar", "ballNormal", "ballPressed", "ballDisabled", "percent"}};
        t["LoadingBar"] = {[](const JsonNode& object) -> RefPtr<Node> {
                               RefPtr<LoadingBar> bar =
                                   LoadingBar::create(object["picture"].stringOr(""),
                                                      numberOr(object["percent"], 0.0f));
                               // The same key as in the scroll views but with other words: here it
                               // names the side, "left" or "right", and "vertical" is an error.
                               const std::string from = object["direction"].stringOr("left");
                               if (from == "right") {
                                   bar->setDirection(LoadingBar::Direction::Right);
                               } else if (from != "left") {
                                   object["direction"].error("expected \"left\" or \"right\"");
                               }
                               return bar;
                           },
                           {"picture", "percent", "direction"}};
        // Joins the keys of readLayoutPanel and readScrollView with "innerSize", which
        // readLayoutNode applies once the children are in.
        const std::vector<std::string> scrollKeys = {
            "backgroundColor", "backgroundImage", "clipping",  "arrange",  "direction",
            "bounce",          "inertia",         "scrollBar", "innerSize"};
        t["ScrollView"] = {[](const JsonNode& object) -> RefPtr<Node> {
                               RefPtr<ScrollView> view = ScrollView::create();
                               readScrollView(*view, object);
                               return view;
                           },
                           scrollKeys};
        // A list view is read as a scroll view first, so it takes a copy of those keys and adds
        // its own two.
        std::vector<std::string> listKeys = scrollKeys;
        listKeys.insert(listKeys.end(), {"itemsMargin", "gravity"});
        t["ListView"] = {[](const JsonNode& object) -> RefPtr<Node> {
                             RefPtr<ListView> view = ListView::create();
                             readScrollView(*view, object);
                             view->setItemsMargin(numberOr(object["itemsMargin"], 0.0f));
                             static const std::map<std::string, ListView::Gravity> gravities = {
                                 {"left", ListView::Gravity::Left},
                                 {"right", ListView::Gravity::Right},
                                 {"centerHorizontal", ListView::Gravity::CenterHorizontal},
                                 {"top", ListView::Gravity::Top},
                                 {"bottom", ListView::Gravity::Bottom},
                                 {"centerVertical", ListView::Gravity::CenterVertical},
                             };
                             if (JsonNode gravity = object["gravity"]; gravity.exists()) {
                                 const auto name = gravity.requireString();
                                 // A missing name is turned into the end iterator, so one test
                                 // covers both a wrong type and an unknown word. The message below
                                 // is kept for the unknown word.
                                 auto found = name ? gravities.find(*name) : gravities.end();
                                 if (found != gravities.end()) {
                                     view->setGravity(found->second);
                                 } else if (name) {
                                     gravity.error(
                                         "expected left, right, centerHorizontal, top, bottom "
                                         "or centerVertical");
                                 }
                             }
                             return view;
                         },
                         listKeys};
        return t;
    }();
    return table;
}

// Walks the sorted map, so the names come out in alphabetical order, and kinds added through
// registerLayoutKind are listed with the built-in ones.
std::string kindNames() {
    std::string names;
    for (const auto& entry : kinds()) {
        names += names.empty() ? entry.first : ", " + entry.first;
    }
    return names;
}

// Without a "layout" object the widget keeps the policy it has. With one, the policy is filled
// from scratch and not merged: if an included root had "left" and the Include gives just "top",
// the new policy has no left edge.
void readPolicy(Widget& widget, const JsonNode& object) {
    if (!object.exists() || !object.requireObject()) {
        return;
    }
    layoutjson::warnUnknownKeys(object,
                                {"sizePercent", "positionPercent", "left", "right", "bottom", "top",
                                 "stretchWidth", "stretchHeight"},
                                {});
    LayoutPolicy policy;
    policy.sizePercent = readVec2(object["sizePercent"]);
    policy.positionPercent = readVec2(object["positionPercent"]);
    // Keeps an absent edge apart from an edge of 0: the first stays unset, the second is a real
    // distance.
    auto edge = [&](const char* key) -> std::optional<float> {
        if (!object[key].exists()) {
            return std::nullopt;
        }
        return numberOr(object[key], 0.0f);
    };
    policy.left = edge("left");
    policy.right = edge("right");
    policy.bottom = edge("bottom");
    policy.top = edge("top");
    policy.stretchWidth = object["stretchWidth"].boolOr(false);
    policy.stretchHeight = object["stretchHeight"].boolOr(false);
    widget.setLayoutPolicy(policy);
}

// Only the keys present change the node: a fresh node keeps its kind's defaults, and an
// included layout's root keeps what its own file gave it.
void readCommon(Node& node, const JsonNode& object) {
    // The exists() tests here and below stop the fallbacks from being written. Without this one,
    // an Include with no "name" would wipe the name its file gave the root.
    if (object["name"].exists()) {
        node.setName(object["name"].stringOr(""));
    }
    if (object["tag"].exists()) {
        node.setTag(object["tag"].intOr(Node::INVALID_TAG));
    }
    if (auto anchor = readVec2(object["anchor"])) {
        node.setAnchorPoint(*anchor);
    }
    if (auto size = readSize(object["size"])) {
        node.setContentSize(*size);
        if (auto* image = dynamic_cast<ImageView*>(&node)) {
            image->setKeepSize(true);  // the picture drawn into the size the designer chose
        }
    }
    if (auto position = readVec2(object["position"])) {
        node.setPosition(*position);
    }
    if (JsonNode scale = object["scale"]; scale.exists()) {
        // Takes a pair or a single number: [2, 3] scales x by 2 and y by 3, while 1.5 scales both
        // by 1.5.
        if (scale.isArray()) {
            if (auto pair = readVec2(scale)) {
                node.setScale(pair->x, pair->y);
            }
        } else if (auto uniform = scale.requireNumber()) {
            node.setScale(static_cast<float>(*uniform));
        }
    }
    if (object["rotation"].exists()) {
        node.setRotation(numberOr(object["rotation"], 0.0f));
    }
    if (object["visible"].exists()) {
        node.setVisible(object["visible"].boolOr(true));
    }
    if (object["opacity"].exists()) {
        const int opacity = object["opacity"].intOr(255);
        // Checked as an int before the cast, because 300 would otherwise wrap to 44 in eight bits.
        // A value out of range leaves the opacity as it was.
        if (opacity < 0 || opacity > 255) {
            object["opacity"].error("opacity goes from 0 (clear) to 255 (solid)");
        } else {
            node.setOpacity(static_cast<std::uint8_t>(opacity));
        }
    }
    // The alpha of this colour is not used; transparency has its own key, "opacity".
    if (auto color = readColor(object["color"])) {
        node.setColor(Color3B{color->r, color->g, color->b});
    }
    // Has to be set before the node gets its parent, since readLayoutNode reads it back to place
    // the child in addChild.
    if (object["zOrder"].exists()) {
        node.setLocalZOrder(object["zOrder"].intOr(0));
    }
    if (auto* widget = dynamic_cast<Widget*>(&node)) {
        if (object["touchEnabled"].exists()) {
            widget->setTouchEnabled(object["touchEnabled"].boolOr(false));
        }
        if (object["swallowTouches"].exists()) {
            widget->setSwallowTouches(object["swallowTouches"].boolOr(true));
        }
        if (object["enabled"].exists()) {
            widget->setEnabled(object["enabled"].boolOr(true));
        }
        // Follows "enabled", so an explicit "bright" has the last word on the look of the widget.
        if (object["bright"].exists()) {
            widget->setBright(object["bright"].boolOr(true));
        }
        readPolicy(*widget, object["layout"]);
    } else if (object["layout"].exists()) {
        object["layout"].error(
            "only widgets take a layout policy; this kind is placed by position");
    }
}

}  // namespace

// A kind that is already in the table is replaced, built-in ones included. Register before loading
// any layout that uses the kind, or its objects are reported as unknown.
void registerLayoutKind(const std::string& kind, LayoutLoader::KindFactory factory,
                        std::vector<std::string> keys) {
    kinds()[kind] = Kind{std::move(factory), std::move(keys)};
}

RefPtr<Node> readLayoutNode(const JsonNode& object, int depth) {
    // The root has depth 0 and a node at depth 64 is still accepted; 65 is refused. An included
    // file starts again at 0, and the include limit bounds that kind of nesting.
    if (depth > MAX_LAYOUT_DEPTH) {
        object.error("nodes nest deeper than " + std::to_string(MAX_LAYOUT_DEPTH) +
                     " levels; flatten the tree");
        return nullptr;
    }
    if (!object.requireObject()) {
        return nullptr;
    }
    const std::optional<std::string> kindName = object["kind"].requireString();
    if (!kindName) {
        return nullptr;
    }
    auto found = kinds().find(*kindName);
    if (found == kinds().end()) {
        object["kind"].error("unknown kind \"" + *kindName + "\"; use one of " + kindNames());
        return nullptr;
    }
    layoutjson::warnUnknownKeys(object, COMMON_KEYS, found->second.keys);
    RefPtr<Node> node = found->second.factory(object);
    // Adds an error even if the factory already reported one, so a factory that returns null
    // without a word still makes the file fail.
    if (!node) {
        object.error("this " + *kindName + " could not be made");
        return nullptr;
    }
    // Runs after the factory, so common keys override what it set, such as the corner anchor of a
    // "Node", and before the children are added.
    readCommon(*node, object);
    if (JsonNode children = object["children"]; children.exists() && children.requireArray()) {
        auto* list = dynamic_cast<ListView*>(node.get());
        std::vector<RefPtr<Node>> items;
        for (rapidjson::SizeType i = 0; i < children.size(); ++i) {
            RefPtr<Node> child = readLayoutNode(children.at(i), depth + 1);
            // A bad child is skipped and its siblings are still read, so their problems are
            // reported in the same run.
            if (!child) {
                continue;
            }
            if (list != nullptr) {
                items.push_back(child);  // a list's children are its items
            } else {
                node->addChild(child, child->getLocalZOrder());
            }
        }
        // The items are handed over together, in file order, after the loop; "zOrder" plays no
        // part in how they are added.
        if (list != nullptr) {
            list->pushBackCustomItems(items);
        }
    }
    // Sets the inner size after readCommon has applied the view's own "size" and after the
    // children are in. A ListView is also a ScrollView, hence the second cast that leaves it out.
    if (auto* view = dynamic_cast<ScrollView*>(node.get());
        view != nullptr && dynamic_cast<ListView*>(node.get()) == nullptr) {
        if (auto inner = readSize(object["innerSize"])) {
            view->setInnerContainerSize(*inner);
        }
    }
    return node;
}

}  // namespace engine
