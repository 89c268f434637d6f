#pragma once

#include <functional>
#include <vector>

#include "engine/ui/ScrollView.h"

namespace engine {

// A scroll view of items placed one after another (top down, or left to right), `margin`
// apart; the inner container grows to hold them. Adding, removing, a new margin, gravity or size
// only mark the list: it places its items once, when next drawn, stepped, touched or asked
// (getItem, getItems, getIndex, the container's size and position, refreshLayout, doLayout),
// so a list built item by item costs one layout, not one per item. A tap (a touch on an item
// that did not become a drag) reports the item's index.
class ListView : public ScrollView {
public:
    enum class Gravity { Left, Right, CenterHorizontal, Top, Bottom, CenterVertical };
    enum class EventType { OnSelectedItemStart, OnSelectedItemEnd };
    using ListCallback = std::function<void(ListView*, EventType)>;

    static RefPtr<ListView> create();

    void pushBackCustomItem(const RefPtr<Node>& item);
    void pushBackCustomItems(const std::vector<RefPtr<Node>>& items);
    // At `index` (clamped to the item count).
    void insertCustomItem(const RefPtr<Node>& item, std::size_t index);
    void removeItem(std::size_t index);
    void removeLastItem();
    void removeAllItems();
    Node* getItem(std::size_t index) const;
    const std::vector<RefPtr<Node>>& getItems() const;
    // -1 when the node is not an item.
    long getIndex(const Node* item) const;

    void setItemsMargin(float margin);
    float getItemsMargin() const { return m_margin; }
    void setGravity(Gravity gravity);
    Gravity getGravity() const { return m_gravity; }

    // -1 until an item is touched.
    long getCurSelectedIndex() const { return m_selectedIndex; }
    void addListEventListener(ListCallback callback) { m_listCallback = std::move(callback); }

    // Places the items and sizes the inner container now.
    void refreshLayout();
    void arrangeChildren() override { refreshLayout(); }
    // Lays the list out when something changed since the last layout.
    void settlePendingLayout() override;
    bool isLayoutPending() const { return m_layoutPending; }
    void setContentSize(const Size& size) override;

    ListView() = default;
    bool init() override;

protected:
    ~ListView() override = default;

    void interceptTouchEvent(TouchEventType type, Widget* sender, Touch& touch) override;

private:
    // Adds without laying out; false (with a message) for an item that has a parent.
    bool addItem(const RefPtr<Node>& item, std::size_t index);
    long itemIndexOf(const Node* descendant) const;
    void dropDepartedItems();

    std::vector<RefPtr<Node>> m_items;
    float m_margin = 0.0f;
    Gravity m_gravity = Gravity::CenterHorizontal;
    long m_selectedIndex = -1;
    long m_touchedIndex = -1;
    bool m_layoutPending = false;
    ListCallback m_listCallback;
};

}  // namespace engine
