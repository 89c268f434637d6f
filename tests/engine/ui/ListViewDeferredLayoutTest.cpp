// A list built one item at a time is laid out once, not once per item, and draws, hits and
// measures exactly as a list laid out at every insert would.
#include <gtest/gtest.h>

#include <vector>

#include "engine/render/Image.h"
#include "engine/render/sdl2/OffscreenRenderer.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ListView.h"
#include "tests/engine/ui/UiTestScene.h"

namespace engine {
namespace {

// A coloured row that counts how often the list places it.
class CountingRow : public Layout {
public:
    static RefPtr<CountingRow> create(float height, std::uint8_t shade) {
        RefPtr<CountingRow> row = createInitialized<CountingRow>();
        row->setContentSize(Size(60, height));
        row->setBackGroundColorType(BackGroundColorType::Solid);
        row->setBackGroundColor(Color3B{shade, static_cast<std::uint8_t>(255 - shade), 40});
        row->setTouchEnabled(true);
        return row;
    }
    void setPosition(const Vec2& position) override {
        ++placements;
        Layout::setPosition(position);
    }
    using Node::setPosition;
    int placements = 0;
};

RefPtr<ListView> makeList() {
    RefPtr<ListView> list = ListView::create();
    list->setContentSize(Size(80, 100));
    list->setItemsMargin(3);
    list->setClippingEnabled(true);
    return list;
}

std::vector<RefPtr<CountingRow>> makeRows(int count) {
    std::vector<RefPtr<CountingRow>> rows;
    for (int i = 0; i < count; ++i) {
        rows.push_back(CountingRow::create(10.0f + static_cast<float>(i % 4) * 5.0f,
                                           static_cast<std::uint8_t>(i * 37 % 256)));
    }
    return rows;
}

TEST(ListViewDeferredLayout, ItemsAddedOneByOneArePlacedOnceNotOncePerLaterItem) {
    UiTestScene ui;
    RefPtr<ListView> list = makeList();
    ui.scene->addChild(list);
    const std::vector<RefPtr<CountingRow>> rows = makeRows(200);
    for (const auto& row : rows) {
        list->pushBackCustomItem(row);
    }
    ui.frames(1);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // One layout places a row at most twice (stacked, then its gravity); laid out at every
        // insert, row i was placed 2 * (200 - i) times.
        EXPECT_LE(rows[i]->placements, 2) << "row " << i;
    }
    // Inserts in the middle and removals keep the same rule: one layout when next needed.
    for (const auto& row : rows) {
        row->placements = 0;
    }
    for (int i = 0; i < 50; ++i) {
        list->insertCustomItem(CountingRow::create(12, 90), 10);
        list->removeItem(150);
    }
    ui.frames(1);
    EXPECT_LE(rows.back()->placements, 2);
    EXPECT_EQ(list->getItems().size(), 200u);
}

TEST(ListViewDeferredLayout, AListBuiltItemByItemDrawsAsTheBatchedOne) {
    UiTestScene ui;
    std::unique_ptr<OffscreenRenderer> renderer = OffscreenRenderer::create(80, 100);
    ASSERT_TRUE(renderer);
    auto draw = [&renderer](Node& root) {
        renderer->getCanvas().beginFrame(Color4B{0, 0, 0, 255});
        renderer->getCanvas().drawSubtree(root, AffineTransform::identity());
        renderer->getCanvas().endFrame();
        return renderer->readPixels().value_or(Image());
    };
    RefPtr<ListView> oneByOne = makeList();
    for (const auto& row : makeRows(12)) {
        oneByOne->pushBackCustomItem(row);
    }
    RefPtr<ListView> batched = makeList();
    std::vector<RefPtr<Node>> rows;
    for (const auto& row : makeRows(12)) {
        rows.push_back(row);
    }
    batched->pushBackCustomItems(rows);
    batched->refreshLayout();
    // Drawn straight after the inserts, with nothing asked in between.
    const Image built = draw(*oneByOne);
    const Image reference = draw(*batched);
    ASSERT_FALSE(built.empty());
    EXPECT_EQ(built.rgba, reference.rgba);
    // The top row shows at the top of the view.
    const std::uint8_t* top = built.pixel(40, 2);
    EXPECT_EQ(top[1], 255) << "the first row's colour";
}

TEST(ListViewDeferredLayout, ATouchRightAfterAnInsertFindsTheItemWhereItIsShown) {
    UiTestScene ui;
    RefPtr<ListView> list = makeList();
    list->setItemsMargin(0);
    ui.scene->addChild(list);
    std::vector<long> taps;
    list->addListEventListener([&](ListView* l, ListView::EventType e) {
        if (e == ListView::EventType::OnSelectedItemEnd) {
            taps.push_back(l->getCurSelectedIndex());
        }
    });
    for (int i = 0; i < 5; ++i) {
        list->pushBackCustomItem(CountingRow::create(20, 10));
    }
    // No frame has run: the rows are laid out by the touch itself. From the top: 100..80 is
    // row 0, 80..60 row 1.
    ui.tap(40, 70);
    EXPECT_EQ(taps, (std::vector<long>{1}));
    list->insertCustomItem(CountingRow::create(20, 10), 0);
    ui.tap(40, 70);  // now the former row 0
    EXPECT_EQ(taps, (std::vector<long>{1, 1}));
    ui.tap(40, 90);
    EXPECT_EQ(taps, (std::vector<long>{1, 1, 0}));
}

}  // namespace
}  // namespace engine
