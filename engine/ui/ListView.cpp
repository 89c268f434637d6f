/*
 * Keeps an ordered list of items inside the scroll view's container and stacks them along one
 * axis. Changes to the list just set m_layoutPending; refreshLayout later measures the items,
 * sizes the container, stacks them through stackNodes and then aligns them across the axis by
 * gravity. m_items holds the order, while the container's children decide which items still
 * belong, so dropDepartedItems brings the two together before a layout or a removal. Touches on
 * items pass through interceptTouchEvent, which tells taps from drags.
 */
#include "engine/ui/ListView.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace engine {

RefPtr<ListView> ListView::create() {
    return createInitialized<ListView>();
}

bool ListView::init() {
    return ScrollView::init();
}

void ListView::pushBackCustomItem(const RefPtr<Node>& item) {
    insertCustomItem(item, m_items.size());
}

void ListView::insertCustomItem(const RefPtr<Node>& item, std::size_t index) {
    if (index < m_items.size()) {
        dropDepartedItems();  // the index counts the items still in the list
    }
    if (addItem(item, index)) {
        m_layoutPending = true;
    }
}

void ListView::pushBackCustomItems(const std::vector<RefPtr<Node>>& items) {
    bool added = false;
    for (const RefPtr<Node>& item : items) {
        // addItem stands left of || so that it runs for every item, even after one was added.
        added = addItem(item, m_items.size()) || added;
    }
    if (added) {
        m_layoutPending = true;
    }
}

bool ListView::addItem(const RefPtr<Node>& item, std::size_t index) {
    if (!item || item->getParent() != nullptr) {
        std::fprintf(stderr, "[ui] ListView \"%s\": an item must be a node without a parent\n",
                     getName().c_str());
        return false;
    }
    index = std::min(index, m_items.size());
    // m_items alone sets the placing order; the container gets the node as a plain child, whatever
    // its index.
    m_items.insert(m_items.begin() + static_cast<std::ptrdiff_t>(index), item);
    getInnerContainer()->addChild(item);
    return true;
}

void ListView::removeItem(std::size_t index) {
    dropDepartedItems();
    if (index >= m_items.size()) {
        return;
    }
    // This reference keeps the node alive through the removal, whatever the list and the container
    // let go of.
    RefPtr<Node> item = m_items[index];
    m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(index));
    item->removeFromParent();
    m_layoutPending = true;
}

void ListView::removeLastItem() {
    dropDepartedItems();
    if (!m_items.empty()) {
        removeItem(m_items.size() - 1);
    }
}

void ListView::removeAllItems() {
    // The list is emptied first, so it already has no items while the nodes leave; the local
    // vector keeps them alive until then.
    const std::vector<RefPtr<Node>> items = std::move(m_items);
    m_items.clear();
    for (const auto& item : items) {
        item->removeFromParent();
    }
    m_selectedIndex = -1;
    m_layoutPending = true;
}

const std::vector<RefPtr<Node>>& ListView::getItems() const {
    // A pending layout may still drop departed items, so it is settled before the list is handed
    // out.
    const_cast<ListView*>(this)->settlePendingLayout();
    return m_items;
}

Node* ListView::getItem(std::size_t index) const {
    const_cast<ListView*>(this)->settlePendingLayout();
    return index < m_items.size() ? m_items[index].get() : nullptr;
}

long ListView::getIndex(const Node* item) const {
    const_cast<ListView*>(this)->settlePendingLayout();
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        if (m_items[i].get() == item) {
            return static_cast<long>(i);
        }
    }
    return -1;
}

void ListView::setItemsMargin(float margin) {
    m_margin = margin;
    m_layoutPending = true;
}

void ListView::setGravity(Gravity gravity) {
    m_gravity = gravity;
    m_layoutPending = true;
}

void ListView::setContentSize(const Size& size) {
    // The base class refits the container to the new view at once; only the item positions wait.
    ScrollView::setContentSize(size);
    m_layoutPending = true;
}

void ListView::settlePendingLayout() {
    if (m_layoutPending) {
        refreshLayout();
    }
}

void ListView::refreshLayout() {
    m_layoutPending = false;  // first: the container calls back while it is resized
    if (!getInnerContainer()) {
        return;
    }
    dropDepartedItems();
    // Both and None stack vertically too.
    const bool vertical = getDirection() != Direction::Horizontal;
    const Size& view = getContentSize();
    float length = 0.0f;
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        const Node* item = m_items[i].get();
        length += vertical ? item->getContentSize().height * std::fabs(item->getScaleY())
                           : item->getContentSize().width * std::fabs(item->getScaleX());
        if (i > 0) {
            length += m_margin;
        }
    }
    setInnerContainerSize(vertical ? Size(view.width, length) : Size(length, view.height));
    // The fitted size can exceed the measured length, and stacking starts from its top. Three
    // items 40 high with margin 10 measure 140; in a view of 200 the container is 200 high, so the
    // first item's top is at 200 and the last one's bottom at 60.
    const Size inner = getInnerContainerSize();
    std::vector<Node*> nodes;
    for (const auto& item : m_items) {
        nodes.push_back(item.get());
    }
    stackNodes(nodes, inner, vertical, m_margin);
    for (Node* item : nodes) {
        const Vec2 anchor =
            item->isIgnoreAnchorPointForPosition() ? Vec2() : item->getAnchorPoint();
        const float width = item->getContentSize().width * std::fabs(item->getScaleX());
        const float height = item->getContentSize().height * std::fabs(item->getScaleY());
        Vec2 position = item->getPosition();
        if (vertical) {
            switch (m_gravity) {
                case Gravity::Left:
                    position.x = anchor.x * width;
                    break;
                case Gravity::Right:
                    position.x = inner.width - (1.0f - anchor.x) * width;
                    break;
                default:
                    // Centres by bounding box: a 100 wide item with anchor 0.5 in 300 gets 100 +
                    // 50 = 150. Gravities meant for the other axis also end up here.
                    position.x = (inner.width - width) * 0.5f + anchor.x * width;
                    break;
            }
        } else {
            switch (m_gravity) {
                case Gravity::Bottom:
                    position.y = anchor.y * height;
                    break;
                case Gravity::Top:
                    position.y = inner.height - (1.0f - anchor.y) * height;
                    break;
                default:
                    position.y = (inner.height - height) * 0.5f + anchor.y * height;
                    break;
            }
        }
        item->setPosition(position);
    }
}

void ListView::dropDepartedItems() {
    // Items that left the container some other way are no longer items.
    std::erase_if(m_items, [this](const RefPtr<Node>& item) {
        return item->getParent() != getInnerContainer();
    });
}

long ListView::itemIndexOf(const Node* descendant) const {
    // Climbs from the touched widget to the container's direct child that holds it, so a touch on
    // a button inside an item counts for the item.
    for (const Node* node = descendant; node != nullptr; node = node->getParent()) {
        if (node->getParent() == getInnerContainer()) {
            return getIndex(node);
        }
    }
    return -1;
}

void ListView::interceptTouchEvent(TouchEventType type, Widget* sender, Touch& touch) {
    // Read before the base call, which clears the drag flag when the touch ends.
    const bool wasDragging = isDragging();
    ScrollView::interceptTouchEvent(type, sender, touch);
    if (type == TouchEventType::Began) {
        m_touchedIndex = itemIndexOf(sender);
        if (m_touchedIndex >= 0) {
            // Stays set after the touch, so an OnSelectedItemEnd handler can read which item was
            // tapped.
            m_selectedIndex = m_touchedIndex;
            if (m_listCallback) {
                RefPtr<ListView> self(this);
                m_listCallback(this, EventType::OnSelectedItemStart);
            }
        }
    } else if (type == TouchEventType::Ended && m_touchedIndex >= 0) {
        m_touchedIndex = -1;
        if (!wasDragging && m_listCallback) {
            RefPtr<ListView> self(this);
            m_listCallback(this, EventType::OnSelectedItemEnd);
        }
    } else if (type == TouchEventType::Canceled) {
        m_touchedIndex = -1;
    }
}

}  // namespace engine
