/*
 * Loads a leaderboard in up to three chained requests and shows it once everything is known: the
 * top list, then, if the player is not in it, the player's own row, then the rank for that row's
 * coins. Each step either starts the next or ends in finished() or failed(). The m_answered flag
 * is the shared guard: failing, closing or leaving the scene sets it, and answers arriving
 * afterwards are dropped. finished() sets m_loaded instead, so a loaded dialog still reports its
 * closing later.
 */
#include "game/modules/screens/LeaderboardDialog.h"

#include <algorithm>

#include "engine/actions/Actions.h"
#include "engine/scene/Director.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Slider.h"
#include "game/app/TextUtils.h"
#include "game/modulecommon/LocalizationHandler.h"
#include "game/modules/screens/LeaderboardItem.h"
#include "game/modules/screens/ScreenWidgets.h"
#include "game/popup/PopupInput.h"
#include "game/sound/SoundsHandler.h"

using module_screens::findWidget;

namespace {
// Gap below a row as a share of that row's height: a row 50 high takes up 55.
constexpr float ROW_GAP_SHARE = 0.1f;
}  // namespace

engine::RefPtr<LeaderboardDialog> LeaderboardDialog::create(int count, DoneCallback done,
                                                            CloseCallback close) {
    auto dialog = engine::RefPtr<LeaderboardDialog>::adopt(
        new LeaderboardDialog(std::move(done), std::move(close)));
    if (!dialog->init(count)) {
        // Set before the dialog is dropped, so that a late answer to a request is ignored.
        dialog->m_answered = true;  // never shown: whoever asked answers
        return nullptr;
    }
    return dialog;
}

bool LeaderboardDialog::init(int count) {
    if (!engine::Layer::init()) {
        return false;
    }
    const engine::RefPtr<engine::Node> root =
        screen_layout::addLayout(*this, LAYOUT_FILE, screen_layout::RootSize::VisibleScreen);
    if (!root) {
        return false;
    }
    m_background = findWidget<engine::Node>(root.get(), "imgBackground", LAYOUT_FILE);
    m_scroll = findWidget<engine::ScrollView>(m_background, "scrlLeaderboard", LAYOUT_FILE);
    m_slider = findWidget<engine::Slider>(m_background, "sldLeaderboard", LAYOUT_FILE);
    m_closeButton = findWidget<engine::Button>(m_background, "btnClose", LAYOUT_FILE);
    // The slider is left out of this test on purpose of use: each later access checks it for null,
    // whereas the background, list and close button are used unchecked.
    if (!m_background || !m_scroll || !m_closeButton) {
        return false;
    }
    screen_layout::centreOnScreen(m_background);
    // Stays hidden until finished(), so no half-filled board is seen while the requests run.
    m_background->setVisible(false);
    m_scroll->setDirection(engine::ScrollView::Direction::Vertical);
    m_scroll->setClippingEnabled(true);
    m_scroll->addEventListener([this](engine::ScrollView*, engine::ScrollView::EventType type) {
        if (type == engine::ScrollView::EventType::ContainerMoved) {
            listScrolled();
        }
    });
    if (m_slider) {
        m_slider->addEventListener([this](engine::Slider*, engine::Slider::EventType type) {
            if (type == engine::Slider::EventType::PercentChanged) {
                sliderMoved();
            }
        });
    }
    for (auto [name, key] : {std::pair{"lblTitle", "LEADERBOARD/TITLE"},
                             std::pair{"lblYourScore", "LEADERBOARD/YOUR_SCORE"},
                             std::pair{"lblRank", "LEADERBOARD/RANK"}}) {
        module_screens::setLocalizedText(findWidget<engine::Text>(m_background, name, LAYOUT_FILE),
                                         key, LAYOUT_FILE);
    }
    module_screens::onTap(m_closeButton, [this] { closeButtonClicked(); });
    popup_input::addBackKeyListener(*this, [this] { closeButtonClicked(); });
    // The answers hold the dialog until they arrive (or are replaced by a newer request).
    LeaderboardHandler::loadTopN(
        count, [self = engine::RefPtr<LeaderboardDialog>(this)](
                   LeaderboardHandler*, const std::vector<sLeaderboardData>& rows, bool ok) {
            self->topListArrived(rows, ok);
        });
    return true;
}

void LeaderboardDialog::onEnter() {
    engine::Layer::onEnter();
    m_touchSwallower = popup_input::addTouchSwallower(*this);
}

void LeaderboardDialog::onExit() {
    popup_input::removeListener(*this, m_touchSwallower);
    // Leaving after a load without a press of the close button also lands here, since finished()
    // leaves m_answered false. Setting the flag before the call keeps a callback that comes back
    // into this dialog from being told twice.
    if (!m_answered) {
        m_answered = true;
        if (m_close) {
            m_close();
        }
    }
    engine::Layer::onExit();
}

// Fills the list and looks for the device's player in it. If found, the row and its position serve
// as the own line and no further request is made; otherwise the player's row is requested
// separately.
void LeaderboardDialog::topListArrived(const std::vector<sLeaderboardData>& rows, bool ok) {
    if (m_answered) {
        return;
    }
    if (!ok) {
        failed(CANT_LOAD);
        return;
    }
    m_rows = rows;
    const std::string& me = LeaderboardHandler::getCurrentPlayerId();
    std::vector<engine::RefPtr<LeaderboardItem>> items;
    float total = 0.0f;
    bool ownFound = false;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const int rank = static_cast<int>(i) + 1;
        // At most one row is highlighted: the first match wins, and an empty current id matches
        // nothing.
        const bool own = !ownFound && !me.empty() && rows[i].playerId == me;
        if (own) {
            ownFound = true;
            m_ownRow = rows[i];
            m_ownRank = rank;
        }
        // The rank comes from the position in the data, so a row whose layout fails leaves no hole
        // in the list yet does not renumber the rows after it.
        if (auto item = LeaderboardItem::create(rank, rows[i], own)) {
            total += item->getItemHeight() * (1.0f + ROW_GAP_SHARE);
            items.push_back(item);
        }
    }
    const engine::Size view = m_scroll->getContentSize();
    // Never lower than the view, so a short list still starts at its top. Four rows of 50 total
    // 220; in a view of 400 the container is 400 high, and the rows go to y 350, 295, 240 and 185.
    const float height = std::max(total, view.height);
    m_scroll->setInnerContainerSize(engine::Size(view.width, height));
    float y = height;
    for (const auto& item : items) {
        y -= item->getItemHeight();
        item->setPosition(0, y);
        y -= item->getItemHeight() * ROW_GAP_SHARE;
        m_scroll->addChild(item);
    }
    m_scroll->jumpToTop();
    if (m_slider) {
        m_slider->setPercent(0);
        m_slider->setVisible(total > view.height);
    }
    if (ownFound) {
        showOwnLine(m_ownRow, m_ownRank);
        finished();
        return;
    }
    LeaderboardHandler::loadPlayerData([self = engine::RefPtr<LeaderboardDialog>(this)](
                                           LeaderboardHandler*, const sLeaderboardData* row,
                                           bool ok) { self->ownRowArrived(row, ok); });
}

// Second step, for a player outside the top list. A missing row counts as failure just like a
// failed request.
void LeaderboardDialog::ownRowArrived(const sLeaderboardData* row, bool ok) {
    if (m_answered) {
        return;
    }
    if (!ok || !row) {
        failed(CANT_RANK);
        return;
    }
    // Copied because the row is needed again in rankArrived(), after this callback has returned.
    m_ownRow = *row;
    // A rank of -1 leaves the rank label empty until the real one is known.
    showOwnLine(m_ownRow, -1);
    LeaderboardHandler::getPlayerRank(
        m_ownRow.coins, [self = engine::RefPtr<LeaderboardDialog>(this)](
                            LeaderboardHandler*, int rank) { self->rankArrived(rank); });
}

void LeaderboardDialog::rankArrived(int rank) {
    if (m_answered) {
        return;
    }
    // Ranks start at 1; a lower value means that none could be determined.
    if (rank < 1) {
        failed(CANT_RANK);
        return;
    }
    m_ownRank = rank;
    showOwnLine(m_ownRow, rank);
    finished();
}

void LeaderboardDialog::showOwnLine(const sLeaderboardData& row, int rank) {
    module_screens::setText(m_background->getChildByName<engine::Text>("lblPlayerName"),
                            LeaderboardItem::displayName(row.playerId));
    module_screens::setText(m_background->getChildByName<engine::Text>("lblPlayerScore"),
                            TextUtils::formatWithCommas(static_cast<long long>(row.coins), -1));
    module_screens::setText(m_background->getChildByName<engine::Text>("lblPlayerStars"),
                            TextUtils::formatWithCommas(row.stars, -1));
    module_screens::setText(m_background->getChildByName<engine::Text>("lblPlayerRank"),
                            rank > 0 ? std::to_string(rank) : "");
}

// Reveals the filled board with a short bounce, then reports success. The close callback is still
// owed at this point.
void LeaderboardDialog::finished() {
    m_loaded = true;
    m_background->setVisible(true);
    m_background->setScale(1.0f);
    m_background->runAction(engine::Sequence::create(engine::ScaleTo::create(0.2f, 1.1f),
                                                     engine::ScaleTo::create(0.25f, 1.0f)));
    SoundsHandler::getInstance().playSfx(SoundsHandler::POPUP_SFX, false);
    if (m_done) {
        m_done(true, "");
    }
}

void LeaderboardDialog::failed(const char* code) {
    // Set first, so that onExit(), triggered by the removal below, does not also call the close
    // callback.
    m_answered = true;
    // Holds the dialog through the callback and the removal, either of which could release the
    // last other reference.
    engine::RefPtr<LeaderboardDialog> self(this);
    const std::string key = std::string("LEADERBOARD/ERRORS/") + code;
    const std::string message =
        LocalizationHandler::hasKey(key) ? LocalizationHandler::getLocalizedValue(key) : key;
    if (m_done) {
        m_done(false, message);
    }
    removeFromParent();
}

void LeaderboardDialog::closeButtonClicked() {
    // Answered but not loaded means that the dialog has failed or is already on its way out.
    if (m_answered && !m_loaded) {
        return;
    }
    // The disabled button also stops a second back key press, which reaches this method without
    // going through the button.
    if (!m_closeButton->isEnabled()) {
        return;
    }
    m_closeButton->setEnabled(false);
    SoundsHandler::getInstance().playSfx(SoundsHandler::BUTTON_CLICK_SFX, false);
    // From here on, backend answers are ignored and onExit() stays silent; the close callback is
    // called at the end of the animation.
    m_answered = true;
    m_background->runAction(engine::Sequence::create(
        engine::ScaleTo::create(0.1f, 1.1f), engine::ScaleTo::create(0.1f, 1.0f),
        engine::CallFunc::create([this] {
            // Keeps the dialog alive while the callback runs, as that may already take it off its
            // parent.
            engine::RefPtr<LeaderboardDialog> self(this);
            if (m_close) {
                m_close();
            }
            removeFromParent();
        })));
}

void LeaderboardDialog::sliderMoved() {
    // Jumping the list can report a container move, which would set the slider again from
    // listScrolled(); m_syncing breaks that loop in both directions.
    if (m_syncing) {
        return;
    }
    m_syncing = true;
    m_scroll->jumpToPercentVertical(static_cast<float>(m_slider->getPercent()));
    m_syncing = false;
}

void LeaderboardDialog::listScrolled() {
    if (!m_slider || m_syncing) {
        return;
    }
    const float range =
        m_scroll->getInnerContainerSize().height - m_scroll->getContentSize().height;
    // A list that fits its view has nothing to scroll, and its range of 0 would be a divisor
    // below.
    if (range <= 0) {
        return;
    }
    const float y = m_scroll->getInnerContainerPosition().y;
    m_syncing = true;
    // The container's y runs from -range at the top to 0 at the bottom. With a range of 500, y
    // -500 gives 0 percent, -250 gives 50 and 0 gives 100; fractions are cut off.
    m_slider->setPercent(static_cast<int>(100.0f - (-y * 100.0f / range)));
    m_syncing = false;
}
