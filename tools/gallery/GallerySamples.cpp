/*
 * Holds the table of sample scenes and turns a sample's name into a scene ready to run.
 * createSampleScene looks the name up, adds a backdrop, lets the sample's builder fill the scene
 * and puts a caption on it. The builders lay their nodes out from the Director's visible size and
 * open pictures by bare file name, so the design resolution and prepareAssets have to come first.
 * The sprite frame cache is shared between samples: prepareAssets loads the sheet's frames into
 * it, and the render texture sample adds a frame of its own.
 */
#include "tools/gallery/GallerySamples.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "engine/events/EventDispatcher.h"
#include "engine/files/FileUtils.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/render/TextRenderer.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Layer.h"
#include "engine/sprites/ClippingNode.h"
#include "engine/sprites/DrawNode.h"
#include "engine/sprites/Label.h"
#include "engine/sprites/RenderTexture.h"
#include "engine/sprites/Sprite.h"
#include "engine/sprites/SpriteFrameCache.h"
#include "engine/ui/Button.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

namespace gallery {

using namespace engine;

namespace {

constexpr Color4B BACKDROP{38, 16, 72, 255};
// A bare name, found through the search path that prepareAssets adds.
constexpr const char* SHEET = "sheet.plist";

// Asked again for each scene instead of being stored, so a scene built later follows the
// Director's size at that time.
Size visibleSize() {
    return Director::getInstance()->getVisibleSize();
}

// Skips a null node, so a builder can pass on the result of a create call that failed and the rest
// of the sample still appears.
void addNode(Scene& scene, const RefPtr<Node>& node, float x, float y) {
    if (node) {
        node->setPosition(x, y);
        scene.addChild(node);
    }
}

void buildSprites(Scene& scene) {
    const Size size = visibleSize();
    const float row = size.height * 0.5f;
    // Plain, scaled, turned, tinted, flipped and faded: the same two pictures.
    addNode(scene, Sprite::create("coin.png"), size.width * 0.1f, row);
    RefPtr<Sprite> big = Sprite::create("gem.png");
    // addNode copes with null, but the setters before it do not, hence a check around them here
    // and in the samples below.
    if (big) {
        big->setScale(2.5f);
    }
    addNode(scene, big, size.width * 0.27f, row);
    RefPtr<Sprite> turned = Sprite::create("gem.png");
    if (turned) {
        turned->setScale(2.0f);
        turned->setRotation(30.0f);
    }
    addNode(scene, turned, size.width * 0.46f, row);
    RefPtr<Sprite> tinted = Sprite::create("coin.png");
    if (tinted) {
        tinted->setScale(3.0f);
        tinted->setColor(Color3B{120, 255, 140});
    }
    addNode(scene, tinted, size.width * 0.63f, row);
    RefPtr<Sprite> faded = Sprite::create("gem.png");
    if (faded) {
        // Width and height are scaled separately, which stretches the gem sideways; the opacity of
        // 110 out of 255 lets about 43% of it show.
        faded->setScale(2.5f, 1.5f);
        faded->setFlippedY(true);
        faded->setOpacity(110);
    }
    addNode(scene, faded, size.width * 0.82f, row);
}

// Looks the frames up by their names in the cache, not as files, so it depends on prepareAssets
// having loaded the sheet.
void buildSpriteSheet(Scene& scene) {
    const Size size = visibleSize();
    const char* frames[] = {"sheet_coin.png", "sheet_star.png", "sheet_bar.png"};
    for (int i = 0; i < 3; ++i) {
        RefPtr<Sprite> sprite = Sprite::createWithSpriteFrameName(frames[i]);
        if (sprite) {
            sprite->setScale(4.0f);
        }
        // Columns at 0.2, 0.5 and 0.8 of the width, which leaves equal margins left and right.
        addNode(scene, sprite, size.width * (0.2f + 0.3f * static_cast<float>(i)),
                size.height * 0.5f);
    }
}

void buildLabels(Scene& scene) {
    const Size size = visibleSize();
    addNode(scene, Label::createWithSystemFont("System font, 96", "Arial", 96), size.width * 0.5f,
            size.height * 0.82f);
    addNode(scene, Label::createWithTTF("Bold TrueType file", defaultFontFile(true), 110),
            size.width * 0.5f, size.height * 0.62f);
    RefPtr<Label> gold = Label::createWithBMFont("fonts/gold_big.fnt", "1,250,000");
    if (gold) {
        gold->setFontSize(150);
    }
    addNode(scene, gold, size.width * 0.5f, size.height * 0.4f);
    // The size is the box the text is wrapped and centred in, in design units, so a longer text
    // takes more lines instead of growing wider than 900.
    RefPtr<Label> boxed =
        Label::createWithSystemFont("Wrapped in a box and centred, as fitted captions are", "", 64,
                                    Size(900, 220), TextHAlignment::Center, TextVAlignment::Center);
    boxed->setTextColor(Color4B{120, 230, 255, 255});
    addNode(scene, boxed, size.width * 0.5f, size.height * 0.15f);
}

// The two large layers overlap on purpose. The red one spans 0.1 to 0.6 of the width and the
// half-transparent yellow one starts at 0.45, so the strip between 0.45 and 0.6 shows the
// blending.
void buildLayers(Scene& scene) {
    const Size size = visibleSize();
    RefPtr<LayerColor> red =
        LayerColor::create(Color4B{220, 40, 60, 255}, size.width * 0.5f, size.height * 0.6f);
    addNode(scene, red, size.width * 0.1f, size.height * 0.2f);
    RefPtr<LayerColor> veil =
        LayerColor::create(Color4B{255, 220, 0, 128}, size.width * 0.45f, size.height * 0.5f);
    addNode(scene, veil, size.width * 0.45f, size.height * 0.3f);
    // A layer inside a layer moves with it.
    RefPtr<LayerColor> inner = LayerColor::create(Color4B{40, 200, 255, 255}, 200, 200);
    // Measured from the red layer's corner, not the scene's: at a width of 2048 the inner layer
    // starts at x = 204.8 + 50 = 254.8.
    inner->setPosition(50, 50);
    red->addChild(inner);
}

// The stencil, the green background and the golden border use the same 600 by 500 rectangle around
// the node's origin. A change to one needs the same change in the other two, or the border no
// longer fits the window.
void buildClipping(Scene& scene) {
    const Size size = visibleSize();
    RefPtr<DrawNode> stencil = DrawNode::create();
    stencil->drawSolidRect(Vec2(-300, -250), Vec2(300, 250), Color4B{255, 255, 255, 255});
    RefPtr<ClippingNode> clip = ClippingNode::create(stencil);
    addNode(scene, clip, size.width * 0.5f, size.height * 0.5f);
    RefPtr<LayerColor> window = LayerColor::create(Color4B{20, 90, 60, 255}, 600, 500);
    // A layer is placed by its corner, so half its size is taken off to centre it on the clipping
    // node. The order of -1 keeps it behind the coins.
    window->setPosition(-300, -250);
    clip->addChild(window, -1);
    // A column of coins taller than the window: only the middle shows, as on a reel.
    for (int i = -4; i <= 4; ++i) {
        RefPtr<Sprite> coin = Sprite::create("coin.png");
        if (coin) {
            coin->setScale(2.2f);
            // In C++ the remainder keeps the sign, so the odd coins fall on both sides: i = -3
            // gives x = -150, i = 3 gives x = 150 and the even ones stay at 0. The y runs from
            // -600 to 600 while the window reaches only from -250 to 250.
            coin->setPosition(static_cast<float>(i % 2) * 150.0f, static_cast<float>(i) * 150.0f);
            clip->addChild(coin);
        }
    }
    RefPtr<DrawNode> frame = DrawNode::create();
    frame->setLineWidth(8);
    frame->drawRect(Vec2(-300, -250), Vec2(300, 250), Color4B{255, 210, 60, 255});
    // Added to the scene and not to the clipping node, so the stencil does not cut the border, and
    // added after it so that it lies on top.
    addNode(scene, frame, size.width * 0.5f, size.height * 0.5f);
}

// All the shapes go into one node placed at the scene's origin, so their coordinates are scene
// coordinates. Those measured from h follow the visible height, the rest are fixed design units.
void buildDrawNode(Scene& scene) {
    const Size size = visibleSize();
    RefPtr<DrawNode> shapes = DrawNode::create();
    const float h = size.height;
    shapes->setLineWidth(10);
    shapes->drawLine(Vec2(100, 100), Vec2(600, h - 100), Color4B{255, 255, 255, 255});
    shapes->drawSegment(Vec2(150, h - 150), Vec2(650, 150), 20, Color4B{255, 120, 40, 255});
    shapes->drawPolygon({Vec2(800, 200), Vec2(1100, 150), Vec2(1200, 450), Vec2(950, 650)},
                        Color4B{60, 200, 90, 255}, 8, Color4B{255, 255, 255, 255});
    shapes->drawSolidCircle(Vec2(1500, h * 0.65f), 200, 0, 48, Color4B{230, 40, 90, 255});
    shapes->drawCircle(Vec2(1500, h * 0.65f), 260, 0, 48, true, Color4B{255, 220, 0, 255});
    for (int i = 0; i < 8; ++i) {
        // The green part climbs by 16 a dot, from 120 to 120 + 7 * 16 = 232. It has to stay within
        // 255 to survive the cast: a tenth dot would come to 264 and wrap to 8.
        shapes->drawDot(Vec2(1200 + static_cast<float>(i) * 90.0f, 150), 25,
                        Color4B{80, static_cast<unsigned char>(120 + i * 16), 255, 255});
    }
    addNode(scene, shapes, 0, 0);
}

void buildRenderTexture(Scene& scene) {
    const Size size = visibleSize();
    // A gem with its value drawn once into a texture, then shown by three sprites, as the
    // ruby tiles' faces are made.
    RefPtr<Sprite> gem = Sprite::create("gem.png");
    RefPtr<RenderTexture> target = RenderTexture::create(192, 192);
    // Without the gem or the target the sample keeps only its backdrop and caption.
    if (!gem || !target) {
        return;
    }
    gem->setScale(2.0f);
    // The middle of the 192 by 192 texture. These two nodes are never added to the scene; they are
    // only drawn into the texture.
    gem->setPosition(96, 96);
    RefPtr<Label> value = Label::createWithBMFont("fonts/gold_font_42pt.fnt", "500");
    value->setPosition(96, 96);
    // Cleared to fully transparent, so the backdrop shows around the gem instead of a coloured
    // square.
    target->beginWithClear(Color4B{0, 0, 0, 0});
    // The gem goes first, because the value drawn after it has to land on top.
    target->render(*gem);
    target->render(*value);
    target->end();
    RefPtr<SpriteFrame> face = SpriteFrame::createWithTexture(target->getTexture());
    // Registered under a name so that the sprites below can find it as they would a frame from a
    // sheet. The name must differ from the sheet's frame names, since they share one cache.
    SpriteFrameCache::getInstance().addSpriteFrame(face, "gallery_gem_face.png");
    for (int i = 0; i < 3; ++i) {
        RefPtr<Sprite> shown = Sprite::createWithSpriteFrameName("gallery_gem_face.png");
        // The scales are 1.0, 1.6 and 2.2 and the rotations 0, -12 and -24, all from the one
        // texture.
        shown->setScale(1.0f + 0.6f * static_cast<float>(i));
        shown->setRotation(static_cast<float>(i) * -12.0f);
        addNode(scene, shown, size.width * (0.2f + 0.3f * static_cast<float>(i)),
                size.height * 0.5f);
    }
}

void buildBroken(Scene& scene) {
    const Size size = visibleSize();
    // A damaged picture and a missing font: messages naming them, an empty sprite, a label in
    // the default font; nothing else changes.
    RefPtr<Sprite> broken = Sprite::create("broken.png");
    RefPtr<Node> stand = broken ? RefPtr<Node>(broken) : RefPtr<Node>(Sprite::create());
    addNode(scene, stand, size.width * 0.25f, size.height * 0.5f);
    addNode(scene, Label::createWithTTF("missing font", "fonts/not-there.ttf", 90),
            size.width * 0.6f, size.height * 0.5f);
    // An intact picture after the two failures shows that drawing carries on past them.
    addNode(scene, Sprite::create("coin.png"), size.width * 0.85f, size.height * 0.5f);
}

void buildTouch(Scene& scene) {
    // Drag with the mouse: the touch's path is drawn, its start ringed, its end dotted.
    RefPtr<DrawNode> trail = DrawNode::create();
    scene.addChild(trail);
    RefPtr<Label> hint = Label::createWithSystemFont("drag with the mouse", "", 56);
    addNode(scene, hint, visibleSize().width * 0.5f, visibleSize().height * 0.1f);
    // The handlers hold a plain pointer, so they do not keep the trail alive. It stays valid
    // because the scene owns the trail as a child, and the listener is registered against that
    // same node.
    DrawNode* path = trail.get();
    TouchListener listener;
    listener.onTouchBegan = [path](Touch& touch, EventTouch&) {
        // Each new touch wipes the previous drawing, so only one path shows at a time.
        path->clear();
        path->drawCircle(touch.getLocation(), 40, 0, 32, false, Color4B{255, 220, 0, 255});
        return true;
    };
    listener.onTouchMoved = [path](Touch& touch, EventTouch&) {
        // Joins the last two reported positions, so a fast drag with few events still leaves an
        // unbroken line.
        path->drawSegment(touch.getPreviousLocation(), touch.getLocation(), 8,
                          Color4B{120, 230, 255, 255});
    };
    listener.onTouchEnded = [path](Touch& touch, EventTouch&) {
        path->drawDot(touch.getLocation(), 24, Color4B{255, 80, 120, 255});
    };
    scene.getEventDispatcher().addTouchListener(listener, *trail);
}

void buildParticles(Scene& scene) {
    // A fountain of coins: an emitter built in code from the coin picture, glowing additively.
    const Size size = visibleSize();
    // The speeds and the gravity are fractions of the visible height, so the fountain keeps its
    // proportions at other design sizes.
    ParticleEmitterConfig config;
    config.maxParticles = 300;
    config.lifespan = 1.6f;
    config.lifespanVariance = 0.3f;
    config.angle = 90.0f;
    config.angleVariance = 25.0f;
    config.speed = size.height * 0.9f;
    config.speedVariance = size.height * 0.15f;
    // With the mean speed, 0.9 of the height a second against a pull of 0.9, a coin sent straight
    // up peaks after 1 second, 0.45 of the height above the emitter. The emitter sits at 0.15, so
    // the peak is at 0.6, and the coin fades out on its way down at 1.6 seconds.
    config.gravityY = -size.height * 0.9f;
    config.startSize = 48.0f;
    config.finishSize = 12.0f;
    config.blend = BlendMode::Additive;
    RefPtr<ParticleSystem> fountain =
        ParticleSystem::createWithConfig(config, TextureCache::getInstance().addImage("coin.png"));
    if (fountain) {
        // A fixed seed repeats the same random sequence, so the sample does not draw new random
        // values from run to run.
        fountain->setSeed(7);
        addNode(scene, fountain, size.width * 0.5f, size.height * 0.15f);
    }
}

void buildWidgets(Scene& scene) {
    // A button with a title that counts its clicks, and a bar filled to a percent.
    const Size size = visibleSize();
    RefPtr<Button> button = Button::create("coin.png");
    RefPtr<Text> clicks = Text::create("press the coin", "", 40.0f);
    if (button && clicks) {
        button->setTitleText("SPIN");
        button->setTitleFontSize(12.0f);
        button->setScale(4.0f);
        // The handler lives in the button and reaches the text through a plain pointer. Both nodes
        // are added to the same scene, which keeps the text alive for the handler.
        Text* counter = clicks.get();
        // The count has to outlive this function. Copies of the handler share the one number
        // through the pointer, where a plain captured int would be counted separately in each
        // copy.
        auto count = std::make_shared<int>(0);
        button->addClickEventListener([counter, count](Widget*) {
            counter->setString("clicked " + std::to_string(++*count) + " times");
        });
        addNode(scene, button, size.width * 0.3f, size.height * 0.55f);
        addNode(scene, clicks, size.width * 0.3f, size.height * 0.25f);
    }
    // The fill of 60 and the text "60%" are written separately; change them together, along with
    // the sample's description.
    if (RefPtr<LoadingBar> bar = LoadingBar::create("gem.png", 60.0f)) {
        bar->setScale(3.0f);
        addNode(scene, bar, size.width * 0.72f, size.height * 0.55f);
        addNode(scene, Text::create("60%", "", 40.0f), size.width * 0.72f, size.height * 0.25f);
    }
}

void buildManySprites(Scene& scene) {
    const Size size = visibleSize();
    // The benchmark's scene: 500 sprites and 20 labels spread over the screen.
    for (int i = 0; i < 500; ++i) {
        RefPtr<Sprite> sprite = Sprite::create(i % 3 == 0 ? "gem.png" : "coin.png");
        if (!sprite) {
            continue;
        }
        // The positions come from the index and not from random numbers, so the scene is the same
        // in each run. They wrap at the screen's edges: at 2048 by 1152, sprite 22 has x = 2134 -
        // 2048 = 86 and y = 1166 - 1152 = 14.
        const float x = std::fmod(static_cast<float>(i) * 97.0f, size.width);
        const float y = std::fmod(static_cast<float>(i) * 53.0f, size.height);
        sprite->setPosition(x, y);
        // Every seventh sprite is turned, by its index modulo 90 degrees: sprite 84 by 84 degrees,
        // sprite 98 by 8.
        if (i % 7 == 0) {
            sprite->setRotation(static_cast<float>(i % 90));
        }
        scene.addChild(sprite);
    }
    for (int i = 0; i < 20; ++i) {
        RefPtr<Label> label =
            Label::createWithBMFont("fonts/gold_font_42pt.fnt", "WIN " + std::to_string(i * 1250));
        // Five columns by four rows, the row coming from integer division: label 7 is in column 2
        // and row 1, at 0.5 of the width and 0.37 of the height.
        label->setPosition(size.width * (0.1f + 0.2f * static_cast<float>(i % 5)),
                           size.height * (0.15f + 0.22f * static_cast<float>(i / 5)));
        scene.addChild(label);
    }
}

}  // namespace

// Built on the first call and kept until the program ends, so references and pointers into it stay
// valid. The order here is the order of --list and of the arrow keys. A new sample needs only its
// builder and a line in this table.
const std::vector<Sample>& allSamples() {
    static const std::vector<Sample> samples = {
        {"sprites", "pictures from files: scaled, turned, tinted, flipped, faded", buildSprites},
        {"sprite_sheet", "frames of a sprite sheet, one trimmed and one stored turned",
         buildSpriteSheet},
        {"labels", "system font, TrueType file, bitmap-font name, wrapped box", buildLabels},
        {"layers", "colour layers, see-through and nested", buildLayers},
        {"clipping", "a column of coins clipped to a window", buildClipping},
        {"draw_node", "lines, segments, polygons, circles and dots", buildDrawNode},
        {"render_texture", "a gem and its value drawn into a texture, shown three times",
         buildRenderTexture},
        {"broken", "a damaged picture and a missing font: messages, no crash", buildBroken},
        {"touch", "the mouse as a touch: drag to draw", buildTouch},
        {"many_sprites", "500 sprites and 20 labels (the benchmark's scene)", buildManySprites},
        {"particles", "a fountain of coins from an emitter built in code", buildParticles},
        {"widgets", "a button that counts its clicks and a bar filled to 60%", buildWidgets},
    };
    return samples;
}

// Compares the whole name, case included. The pointer leads into the static table, so the caller
// must not delete it; null means there is no such sample.
const Sample* findSample(const std::string& name) {
    for (const Sample& sample : allSamples()) {
        if (sample.name == name) {
            return &sample;
        }
    }
    return nullptr;
}

// The path is a macro fixed when the program is built; --assets replaces it at run time.
std::string defaultAssetsFolder() {
    return std::string(SLOTS_GALLERY_ASSETS_DIR);
}

void prepareAssets(const std::string& assetsFolder) {
    // Has to come before the sheet is loaded, because the sheet is named without a folder.
    FileUtils::getInstance().addSearchPath(assetsFolder, true);
    SpriteFrameCache& frames = SpriteFrameCache::getInstance();
    // Keeps a second call from loading the sheet again.
    if (!frames.isSpriteFramesWithFileLoaded(SHEET)) {
        frames.addSpriteFramesWithFile(SHEET);
    }
}

// Builds a new scene on each call, so stepping away from a sample and back starts it afresh, for
// example with its click count at 0.
RefPtr<Scene> createSampleScene(const std::string& name) {
    const Sample* sample = findSample(name);
    if (!sample) {
        return nullptr;
    }
    RefPtr<Scene> scene = Scene::create();
    // The low order keeps the backdrop behind everything the builder adds, including nodes with a
    // negative order of their own.
    scene->addChild(LayerColor::create(BACKDROP), -100);
    sample->build(*scene);
    RefPtr<Label> caption = Label::createWithSystemFont(sample->name, "", 48);
    // Anchored at its top left corner, so the text hangs down from a point 24 units in and 16
    // below the top whatever its length: y = 1136 at a height of 1152.
    caption->setAnchorPoint(Vec2(0.0f, 1.0f));
    caption->setTextColor(Color4B{255, 255, 255, 200});
    addNode(*scene, caption, 24, visibleSize().height - 16);
    return scene;
}

}  // namespace gallery
