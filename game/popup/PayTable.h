#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "engine/base/RefPtr.h"
#include "engine/events/EventDispatcher.h"
#include "engine/scene/Layer.h"
#include "game/popup/PayTableData.h"

namespace engine {
class ListView;
class Slider;
class Text;
class Layout;
}  // namespace engine

// The three-page pay table of the current level: its symbols with what they pay for the
// player's bet or trigger, its win lines with winning and losing examples, and how to play.
// Built from the level's "LevelConfig.json" and "PayTable.json"; each page is made the first
// time it is shown and kept until the screen closes. Swallows touches while on screen; the
// back key closes it. Owned by the node it is added to; it removes itself when closed.
class PayTable : public engine::Layer {
public:
    static constexpr const char* LAYOUT_FILE = "PayTableBasic.csb";
    static constexpr int PAGE_COUNT = 3;

    static engine::RefPtr<PayTable> create();

    // Reads the level's files from `levelPath` (ending in "/") and shows page 1. A file that
    // is missing or broken is logged with its name; the pages show what the other gives.
    void showPaytable(const std::string& levelPath, std::int64_t bet);

    int getCurrentPage() const { return m_page; }
    engine::Node* getPage(int page) const;
    const paytable::PayTableContent& getContent() const { return m_content; }

    void leftButtonClicked();
    void rightButtonClicked();
    void closeButtonClicked();

    bool init() override;
    void onEnter() override;
    void onExit() override;

private:
    struct Page {
        engine::RefPtr<engine::Node> node;
        engine::ListView* list = nullptr;
        engine::Slider* slider = nullptr;
    };

    void createPayTablePage();
    void createPageOne();
    void createPageTwo();
    void createPageThree();
    // A small grid picture of one line; `numbered` blocks carry the next win-line number and
    // one column per reel, example blocks five columns of the first reel's rows.
    engine::RefPtr<engine::Layout> createWinLineBlock(const paytable::Line& line, float& width,
                                                      float& height, const std::string& picture,
                                                      bool numbered);
    void setPageLabels(int page);
    void wirePage(Page& page, const char* listName);
    void finishList(Page& page);
    void listViewCallBack(Page& page);
    void sliderCallback(Page& page);

    int m_page = 1;
    std::array<Page, PAGE_COUNT> m_pages;
    engine::Text* m_headerLabel = nullptr;
    engine::Text* m_pageLabel = nullptr;
    engine::Node* m_pageContainer = nullptr;
    paytable::PayTableContent m_content;
    int m_winlineCounter = 1;
    bool m_suppressSliderUpdate = true;
    engine::ListenerId m_touchListener = 0;
};
