/*
 * Shows a level's pay table as three pages: tile prizes, win lines with examples, and playing
 * hints. showPaytable() reads the level's two files into m_content and builds the current page;
 * the other pages are built from that content when first turned to, then kept and only shown or
 * hidden. Each page runs through wirePage(), which ties its list and slider together, and
 * finishList(), which lays the list out once filled. List and slider drive each other, and
 * m_suppressSliderUpdate holds the slider back after a page change.
 */
#include "game/popup/PayTable.h"

#include <cstdio>

#include "engine/files/FileUtils.h"
#include "engine/layout/LayoutLoader.h"
#include "engine/sprites/Sprite.h"
#include "engine/sprites/SpriteFrameCache.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/value/ValueJson.h"
#include "game/modulecommon/CommonModuleUtils.h"
#include "game/modulecommon/LocalizationHandler.h"
#include "game/modulecommon/ScreenLayout.h"
#include "game/popup/PopupInput.h"
#include "game/sound/SoundsHandler.h"

namespace {

// The layouts' own face: the game ships no Impact.
constexpr const char* FONT = "DejaVu Sans Bold";
constexpr const char* FALLBACK_SYMBOL = "Gem_big.png";
constexpr const char* EMPTY_CELL = "pay_table_line_white.png";

// Indexed by page number less one, like PAGE_KEYS, so both need an entry for each of the
// PAGE_COUNT pages.
const char* const HEADER_KEYS[] = {"paytable_header_text_page1", "paytable_header_text_page2",
                                   "paytable_header_text_page3"};
const char* const PAGE_KEYS[] = {"paytable_header_text_pageNo1", "paytable_header_text_pageNo2",
                                 "paytable_header_text_pageNo3"};

template <class T>
T* findWidget(engine::Node* parent, const char* name, const char* file) {
    // `file` is a label for the log, not a path to open: wirePage() passes plain words. The result
    // can be null, so callers check it before using it directly.
    return screen_layout::WidgetFinder{file, screen_layout::logToPayTable}.find<T>(parent, name);
}

using screen_layout::onTap;
using screen_layout::setAndFit;

// A level file as a value tree; an empty map, with a log line naming the file, when it is
// missing or is not a JSON object.
engine::ValueMap readLevelFile(const std::string& path) {
    std::string error;
    const auto text = engine::FileUtils::getInstance().getStringFromFile(path, &error);
    if (!text) {
        std::fprintf(stderr, "[paytable] %s: %s; that part of the pay table stays empty\n",
                     path.c_str(), error.c_str());
        return {};
    }
    const auto value = engine::valueFromJson(*text, &error, path);
    // Valid JSON of another kind, such as an array, gives no parse error, so it gets a message of
    // its own.
    if (!value || value->getType() != engine::Value::Type::Map) {
        std::fprintf(stderr, "[paytable] %s: %s; that part of the pay table stays empty\n",
                     path.c_str(), value ? "not a JSON object" : error.c_str());
        return {};
    }
    return CommonModuleUtils::parse(*value).asValueMap();
}

// A picture by its frame name: from the frame cache (a level's sheet), else the shared picture
// of that name (the generated "ui/" folder), else nothing.
engine::RefPtr<engine::Sprite> pictureNamed(const std::string& name) {
    // The level's own sheet wins over a shared picture of the same name.
    if (engine::SpriteFrameCache::getInstance().hasSpriteFrame(name)) {
        return engine::Sprite::createWithSpriteFrameName(name);
    }
    for (const std::string& file : {"ui/" + name, name}) {
        if (engine::FileUtils::getInstance().isFileExist(file)) {
            return engine::Sprite::create(file);
        }
    }
    std::fprintf(stderr, "[paytable] no picture \"%s\"\n", name.c_str());
    return nullptr;
}

// Detaches a node from its layout file so a list can own it.
engine::RefPtr<engine::Node> detach(engine::Node* node) {
    // The reference is taken before the removal, which could otherwise drop the last one and
    // destroy the node.
    engine::RefPtr<engine::Node> kept(node);
    node->removeFromParentAndCleanup(false);
    return kept;
}

}  // namespace

engine::RefPtr<PayTable> PayTable::create() {
    return engine::createInitialized<PayTable>();
}

bool PayTable::init() {
    if (!engine::Layer::init()) {
        return false;
    }
    engine::Node* background =
        screen_layout::addCentredBox(*this, {LAYOUT_FILE, screen_layout::logToPayTable}, "bg");
    if (!background) {
        return false;
    }
    m_headerLabel = findWidget<engine::Text>(background, "header_label", LAYOUT_FILE);
    m_pageLabel = findWidget<engine::Text>(background, "page_info_label", LAYOUT_FILE);
    m_pageContainer = findWidget<engine::Node>(background, "current_page_node", LAYOUT_FILE);
    // Without the container there is nowhere to put a page, so creation fails. Missing labels are
    // tolerated and checked in setPageLabels().
    if (!m_pageContainer) {
        return false;
    }
    onTap(findWidget<engine::Button>(background, "close_button", LAYOUT_FILE),
          [this] { closeButtonClicked(); });
    onTap(findWidget<engine::Button>(background, "left_scroll_button", LAYOUT_FILE),
          [this] { leftButtonClicked(); });
    onTap(findWidget<engine::Button>(background, "right_scroll_button", LAYOUT_FILE),
          [this] { rightButtonClicked(); });
    popup_input::addBackKeyListener(*this, [this] { closeButtonClicked(); });
    return true;
}

void PayTable::onEnter() {
    engine::Layer::onEnter();
    m_touchListener = popup_input::addTouchSwallower(*this);
}

void PayTable::onExit() {
    popup_input::removeListener(*this, m_touchListener);
    engine::Layer::onExit();
}

void PayTable::showPaytable(const std::string& levelPath, std::int64_t bet) {
    // The file names are appended as they are, so the path must end with its separator. A file
    // that cannot be read gives an empty map, and the page is still built from what remains.
    const engine::ValueMap definition = readLevelFile(levelPath + "LevelConfig.json");
    const engine::ValueMap texts = readLevelFile(levelPath + "PayTable.json");
    m_content = paytable::buildPayTableContent(definition, texts, bet);
    for (const std::string& problem : paytable::checkPayTableContent(m_content, definition, texts,
                                                                     levelPath + "LevelConfig.json",
                                                                     levelPath + "PayTable.json")) {
        std::fprintf(stderr, "[paytable] %s\n", problem.c_str());
    }
    createPayTablePage();
}

engine::Node* PayTable::getPage(int page) const {
    // Pages count from 1 while the array counts from 0. A page not turned to yet has no node, so
    // the answer is null for it as well as for a number out of range.
    return page >= 1 && page <= PAGE_COUNT ? m_pages[page - 1].node.get() : nullptr;
}

void PayTable::leftButtonClicked() {
    SoundsHandler::getInstance().playButtonClickSfx();
    if (m_page == 1) {
        return;
    }
    --m_page;
    createPayTablePage();
}

void PayTable::rightButtonClicked() {
    SoundsHandler::getInstance().playButtonClickSfx();
    if (m_page == PAGE_COUNT) {
        return;
    }
    ++m_page;
    createPayTablePage();
}

void PayTable::closeButtonClicked() {
    SoundsHandler::getInstance().playButtonClickSfx();
    // Holds the popup until the end of this call, because leaving the parent may release the last
    // reference while the callback of one of its own buttons is still running.
    engine::RefPtr<PayTable> self(this);
    removeFromParent();
}

void PayTable::setPageLabels(int page) {
    if (m_headerLabel) {
        m_headerLabel->setString(LocalizationHandler::getLocalizedValue(HEADER_KEYS[page - 1]));
    }
    if (m_pageLabel) {
        m_pageLabel->setString(LocalizationHandler::getLocalizedValue(PAGE_KEYS[page - 1]));
    }
}

void PayTable::createPayTablePage() {
    // Set before a page is built or shown, so the first list event after the change leaves the
    // slider alone; the list listener in wirePage() lowers it again.
    m_suppressSliderUpdate = true;
    Page& current = m_pages[m_page - 1];
    // A page built earlier only needs showing, but the labels belong to the popup rather than to
    // the page and must be set again.
    if (current.node) {
        setPageLabels(m_page);
        current.node->setVisible(true);
    } else if (m_page == 1) {
        createPageOne();
    } else if (m_page == 2) {
        createPageTwo();
    } else {
        createPageThree();
    }
    for (int page = 1; page <= PAGE_COUNT; ++page) {
        // Turning moves one page at a time, so the page just left is a neighbour. Going from 2 to
        // 3 hides 2; page 1 was already hidden on the way to 2.
        if (page != m_page && (page == m_page - 1 || page == m_page + 1) && getPage(page)) {
            getPage(page)->setVisible(false);
        }
    }
}

void PayTable::wirePage(Page& page, const char* listName) {
    page.list = findWidget<engine::ListView>(page.node.get(), listName, "pay table page");
    if (page.list) {
        page.list->setClippingEnabled(true);
        page.list->setItemsMargin(18.0f);
    }
    page.slider = findWidget<engine::Slider>(page.node.get(), "page_slider", "pay table page");
    if (page.list) {
        // The listeners keep a reference to the page, so the m_pages element must stay where it is
        // as long as the list and slider can send events.
        page.list->addEventListener(
            [this, &page](engine::ScrollView*, engine::ScrollView::EventType type) {
                if (type == engine::ScrollView::EventType::ContainerMoved) {
                    listViewCallBack(page);
                }
                // Lowered after the callback, so one event of whatever type is spent before moves
                // reach the slider.
                m_suppressSliderUpdate = false;
            });
    }
    if (page.slider) {
        page.slider->addEventListener(
            [this, &page](engine::Slider*, engine::Slider::EventType type) {
                if (type == engine::Slider::EventType::PercentChanged) {
                    sliderCallback(page);
                }
            });
    }
}

void PayTable::finishList(Page& page) {
    if (!page.list) {
        return;
    }
    // Must run after the last item is added: the jump and the comparison below rely on the list's
    // final inner height.
    page.list->refreshLayout();
    page.list->jumpToTop();
    if (page.slider) {
        // A list that fits its window has nothing to scroll, and a hidden slider also stops
        // listViewCallBack().
        page.slider->setVisible(page.list->getInnerContainerSize().height >
                                page.list->getContentSize().height);
    }
}

void PayTable::sliderCallback(Page& page) {
    if (!page.list || !page.slider) {
        return;
    }
    const float scroll =
        page.list->getInnerContainerSize().height - page.list->getContentSize().height;
    const engine::Vec2 position = page.list->getInnerContainerPosition();
    // The inner container sits at -scroll when the top shows and at 0 at the bottom. With 1000
    // points of content in a 400 point window, scroll is 600 and 25 percent gives 150 - 600 =
    // -450.
    page.list->setInnerContainerPosition(engine::Vec2(
        position.x, static_cast<float>(page.slider->getPercent()) * scroll / 100.0f - scroll));
}

void PayTable::listViewCallBack(Page& page) {
    if (m_suppressSliderUpdate || !page.list || !page.slider || !page.slider->isVisible()) {
        return;
    }
    const float scroll =
        page.list->getInnerContainerSize().height - page.list->getContentSize().height;
    if (scroll <= 0.0f) {
        return;
    }
    const float y = page.list->getInnerContainerPosition().y;
    // The inverse of sliderCallback(): -450 with a scroll of 600 gives (-0.75 + 1) * 100 = 25. The
    // cast drops any fraction.
    page.slider->setPercent(static_cast<int>((y / scroll + 1.0f) * 100.0f));
}

void PayTable::createPageOne() {
    setPageLabels(1);
    Page& page = m_pages[0];
    page.node = engine::LayoutLoader::createNode("PayTablePage1.csb");
    setAndFit(findWidget<engine::Text>(page.node.get(), "page_header_text", "PayTablePage1.csb"),
              LocalizationHandler::getLocalizedValue("paytable_header_detail_text_page1"));
    wirePage(page, "tiles_list");
    for (const auto& tile : m_content.tiles) {
        engine::RefPtr<engine::Node> file =
            engine::LayoutLoader::createNode("PayTableTileInfo.csb");
        engine::Node* item =
            findWidget<engine::Node>(file.get(), "tile_info_bg_0", "PayTableTileInfo.csb");
        if (!item) {
            continue;
        }
        const std::string frame = std::to_string(tile.itemKey) + "_item.png";
        engine::RefPtr<engine::Sprite> symbol = engine::Sprite::createWithSpriteFrameName(
            engine::SpriteFrameCache::getInstance().hasSpriteFrame(frame) ? frame
                                                                          : FALLBACK_SYMBOL);
        const engine::Size itemSize = item->getContentSize();
        if (symbol) {
            symbol->setPosition(0.16f * itemSize.width, 0.5f * itemSize.height);
            const float height = symbol->getContentSize().height;
            // Scaled to four fifths of the item's height whatever the picture's size: 400 points
            // tall in a 200 point item gives 0.4. A picture of no height is left unscaled to avoid
            // dividing by zero.
            if (height > 0.0f) {
                symbol->setScale(0.8f * itemSize.height / height);
            }
            item->addChild(symbol);
        }
        auto* counts = findWidget<engine::Text>(item, "tile_multiplier", "PayTableTileInfo.csb");
        auto* values =
            findWidget<engine::Text>(item, "tile_property_detail", "PayTableTileInfo.csb");
        auto* property = findWidget<engine::Text>(item, "tile_property", "PayTableTileInfo.csb");
        for (engine::Text* column : {counts, values, property}) {
            // Without values the three columns hide together, so no counts or property text stand
            // beside a blank.
            if (column && tile.values.empty()) {
                column->setVisible(false);
            }
        }
        if (!tile.listed) {
            if (auto* description =
                    findWidget<engine::Text>(item, "tile_description", "PayTableTileInfo.csb")) {
                description->setVisible(true);
            }
            continue;
        }
        setAndFit(counts, tile.counts);
        setAndFit(values, tile.values);
        if (property) {
            property->setString(tile.property);
        }
        setAndFit(findWidget<engine::Text>(item, "tile_name", "PayTableTileInfo.csb"), tile.name);
        if (!tile.description.empty()) {
            setAndFit(
                findWidget<engine::Text>(item, "tile_description_bottom", "PayTableTileInfo.csb"),
                tile.description);
        }
        if (page.list) {
            // The item still belongs to the layout tree loaded for this tile and must leave that
            // parent before the list takes it.
            page.list->pushBackCustomItem(detach(item));
        }
    }
    m_pageContainer->addChild(page.node);
    finishList(page);
}

// Draws one line as a grid of cells, a column per reel, and hands the grid's size back through
// `width` and `height`. A numbered block takes its number from m_winlineCounter, so blocks must be
// made in the order they are to be read.
engine::RefPtr<engine::Layout> PayTable::createWinLineBlock(const paytable::Line& line,
                                                            float& width, float& height,
                                                            const std::string& picture,
                                                            bool numbered) {
    engine::RefPtr<engine::Layout> block = engine::Layout::create();
    engine::RefPtr<engine::Text> label = engine::Text::create("", FONT, 45);
    if (numbered) {
        label->setString(std::to_string(m_winlineCounter++));
        label->setTextAreaSize(engine::Size(44, 56));
        label->setContentSize(engine::Size(44, 56));
        CommonModuleUtils::autofitString(label.get());
        block->addChild(label);
    }
    float x = numbered ? label->getContentSize().width + 5.0f : 5.0f;
    float y = 0.0f;
    // Numbered blocks follow the level's own reels; the examples use five columns, each with as
    // many rows as the first reel.
    const std::size_t columns = numbered ? m_content.rowsPerReel.size() : 5;
    const int firstReelRows = m_content.rowsPerReel.empty() ? 0 : m_content.rowsPerReel[0];
    for (std::size_t reel = 0; reel < columns; ++reel) {
        const int rows = numbered ? m_content.rowsPerReel[reel] : firstReelRows;
        y = 0.0f;
        engine::Size cell;
        // Row 0 is the top one while y grows upwards, so the last row is drawn first: with three
        // rows of 20 point cells, row 2 lies at 0, row 1 at 25 and row 0 at 50.
        for (int row = rows - 1; row >= 0; --row) {
            // A line with fewer steps than there are reels leaves the remaining columns blank.
            const bool onLine = reel < line.size() && line[reel] == row;
            engine::RefPtr<engine::Sprite> sprite = pictureNamed(onLine ? picture : EMPTY_CELL);
            if (!sprite) {
                continue;
            }
            cell = sprite->getContentSize();
            sprite->setAnchorPoint(engine::Vec2(0, 0));
            sprite->setPosition(x, y);
            block->addChild(sprite);
            y += cell.height + 5.0f;
        }
        x += cell.width + 5.0f;
    }
    // Each cell adds a gap of 5 after itself, and the last one is taken off again: three 20 point
    // cells bring y to 75 and the height to 70. y restarts for each reel, so the height is that of
    // the last one.
    width = x - 5.0f;
    height = y - 5.0f;
    label->setPosition(label->getPosition().x, y - height / 2.0f);
    return block;
}

void PayTable::createPageTwo() {
    m_winlineCounter = 1;
    setPageLabels(2);
    Page& page = m_pages[1];
    page.node = engine::LayoutLoader::createNode("PayTablePage2.csb");
    m_pageContainer->addChild(page.node);
    wirePage(page, "win_lines_list");
    if (page.list) {
        const float listWidth = page.list->getContentSize().width;
        engine::RefPtr<engine::Layout> row = engine::Layout::create();
        float x = 40.0f;
        for (const auto& line : m_content.winlines) {
            float w = 0.0f;
            float h = 0.0f;
            // Built before its place is known, since its width decides whether it still fits the
            // row.
            engine::RefPtr<engine::Layout> block =
                createWinLineBlock(line, w, h, "pay_table_line_orange.png", true);
            // The row's width already counts the left margin and the gap after each block. In a
            // list 1000 wide, 200 point blocks start at 40, 280, 520 and 760; the fourth ends at
            // 960, and a fifth (1000 + 200 > 960) opens a new row.
            if (row->getContentSize().width + w > listWidth - 40.0f) {
                page.list->pushBackCustomItem(row);
                row = engine::Layout::create();
                x = 40.0f;
            }
            block->setPosition(x, 0);
            x += w + 40.0f;
            row->setContentSize(engine::Size(x, h));
            row->addChild(block);
        }
        // The loop hands over a row only when the next block does not fit, so the last one is
        // still pending.
        page.list->pushBackCustomItem(row);
    }
    setAndFit(findWidget<engine::Text>(page.node.get(), "rules_description", "PayTablePage2.csb"),
              m_content.rulesDescription);
    if (auto* examplesBackground = findWidget<engine::Node>(page.node.get(), "rules_description_bg",
                                                            "PayTablePage2.csb")) {
        engine::RefPtr<engine::Layout> examples = engine::Layout::create();
        float x = 10.0f;
        float h = 0.0f;
        // Shares x and h with the code around it, so the losing examples continue to the right of
        // the winning ones.
        const auto addExample = [&](const paytable::Line& line, const char* picture,
                                    const char* verdict) {
            float w = 0.0f;
            engine::RefPtr<engine::Layout> block = createWinLineBlock(line, w, h, picture, false);
            engine::RefPtr<engine::Text> label = engine::Text::create(verdict, FONT, 30);
            // Half of the 35 points that the total height sets aside for the verdict.
            label->setPosition(x + w / 2.0f, 17.5f);
            examples->addChild(label);
            block->setPosition(x, label->getContentSize().height);
            examples->addChild(block);
            x = static_cast<float>(static_cast<int>(x + w + 50.0f));
            examples->setContentSize(engine::Size(x, h + 35.0f));
        };
        for (const auto& line : m_content.winningExamples) {
            addExample(line, "pay_table_line_green.png", "YES");
        }
        for (const auto& line : m_content.losingExamples) {
            addExample(line, "pay_table_line_red.png", "NO");
        }
        // x ends one 50 point gap after the last block, and half of that gap is cut before
        // centring. One 200 point example gives 260 - 25 = 235, which in a 600 point box starts at
        // 182.5.
        examples->setContentSize(engine::Size(examples->getContentSize().width - 25.0f, h + 35.0f));
        const engine::Size box = examplesBackground->getContentSize();
        examples->setPosition((box.width - examples->getContentSize().width) / 2.0f, 5.0f);
        examplesBackground->addChild(examples);
    }
    finishList(page);
}

void PayTable::createPageThree() {
    setPageLabels(3);
    Page& page = m_pages[2];
    page.node = engine::LayoutLoader::createNode("PayTablePage3.csb");
    m_pageContainer->addChild(page.node);
    wirePage(page, "how_to_play_list");
    // Each text gets a cell cut out of a freshly loaded layout, because a node can have only one
    // parent.
    for (const auto& text : m_content.howToPlay) {
        engine::RefPtr<engine::Node> file =
            engine::LayoutLoader::createNode("PayTableHowToPlayCell.csb");
        engine::Node* cell =
            findWidget<engine::Node>(file.get(), "bullet_Cell", "PayTableHowToPlayCell.csb");
        if (!cell) {
            // A layout without the cell node drops this text and goes on with the next.
            continue;
        }
        setAndFit(findWidget<engine::Text>(cell, "bullet_point", "PayTableHowToPlayCell.csb"),
                  text);
        if (page.list) {
            page.list->pushBackCustomItem(detach(cell));
        }
    }
    finishList(page);
}
