/*
 * Plays the store for the game: one message asks for products, the other buys one, and the answers
 * go back as calls on m_context.game before handleMessage returns. Both paths first read the
 * catalogue file afresh, so an edited catalogue counts from the next request without a restart. A
 * purchase is then decided by the result setting. The only state kept between messages is the
 * purchase counter, which numbers the receipts.
 */
#include "host/StoreService.h"

#include "engine/files/FileUtils.h"
#include "engine/files/PropertyList.h"
#include "host/HostFiles.h"

namespace host {

namespace {
// Gives null for an absent key instead of inserting it. The pointer leads into the map, so it must
// not be used after the map is gone or the entry is erased.
const engine::Value* member(const engine::ValueMap& map, const char* key) {
    const auto found = map.find(key);
    return found == map.end() ? nullptr : &found->second;
}
}  // namespace

std::filesystem::path StoreService::getCataloguePath() const {
    const auto setting =
        m_context.settings ? m_context.settings->getValue(CATALOGUE_SETTING) : std::nullopt;
    // A configured path is returned without checking that it exists, so a mistyped one shows up as
    // a missing catalogue instead of silently falling back to another file.
    if (setting && !setting->empty()) {
        return *setting;
    }
    const std::filesystem::path own = m_context.writableDirectory / DEFAULT_CATALOGUE_FILE;
    // The overload with an error code does not throw; a check that fails counts as no file, and
    // the search goes on.
    std::error_code ignored;
    if (std::filesystem::exists(own, ignored)) {
        return own;
    }
    // Without a catalogue of the player's own, the game's packaged one: the shop sells its
    // bundles at the prices a store would show.
    const std::string packaged =
        engine::FileUtils::getInstance().fullPathForFilename(PACKAGED_CATALOGUE_FILE);
    // When no packaged file is found either, the player's path is returned though nothing is
    // there, so the error from readCatalogue names that place.
    return packaged.empty() ? own : std::filesystem::path(packaged);
}

bool StoreService::handleMessage(const std::string& methodName,
                                 const engine::ValueMap& parameters) {
    if (methodName == "initIAP") {
        requestProducts(parameters);
        return true;
    }
    if (methodName == "purchaseProduct") {
        purchase(parameters);
        return true;
    }
    return false;
}

// Sets error whenever it returns nothing, and both callers pass that text on to the log and the
// game. An unusable product is only logged and skipped, so an array with no usable product gives
// an empty map, not a failure.
std::optional<engine::ValueMap> StoreService::readCatalogue(std::string& error) const {
    const std::filesystem::path path = getCataloguePath();
    const FileReadResult file = readWholeFile(path);
    if (file.status != FileReadStatus::Ok) {
        error = file.status == FileReadStatus::Missing ? path.string() + ": no store catalogue"
                                                       : file.error;
        return std::nullopt;
    }
    std::string parseError;
    const auto list = engine::parsePropertyList(file.contents, &parseError, path.string());
    if (!list || list->getType() != engine::Value::Type::Vector) {
        error = path.string() + ": expected an array of products" +
                (parseError.empty() ? "" : " (" + parseError + ")");
        return std::nullopt;
    }
    engine::ValueMap products;
    std::size_t index = 0;
    for (const auto& entry : list->asValueVector()) {
        const auto& map = entry.asValueMap();
        const engine::Value* id = member(map, "productIdentifier");
        const engine::Value* price = member(map, "price");
        if (!id || id->getType() != engine::Value::Type::String || id->asString().empty() ||
            !price || !price->isNumber()) {
            m_context.log(path.string() + ": [" + std::to_string(index) +
                          "]: needs a productIdentifier text and a price number, found " +
                          entry.describe() + "; skipped");
        } else {
            // Keyed by identifier, so of two products with the same one the later entry in the
            // file wins. The whole dictionary is kept, since requestProducts hands it to the game
            // as it stands.
            products[id->asString()] = entry;
        }
        ++index;
    }
    return products;
}

// Only an unreadable catalogue is a failure. Unknown identifiers are logged and left out, so
// asking for a and b when only a is listed succeeds with a alone, and the success list may even be
// empty. The answer follows the order asked.
void StoreService::requestProducts(const engine::ValueMap& parameters) {
    std::string error;
    const auto catalogue = readCatalogue(error);
    if (!catalogue) {
        m_context.log(error);
        m_context.game.call("onProductRequestFailure",
                            engine::Value(engine::ValueMap{{"message", error}}));
        return;
    }
    engine::ValueVector answered;
    const engine::Value* asked = member(parameters, "products");
    for (const auto& id : asked ? asked->asValueVector() : engine::ValueVector{}) {
        const auto found = catalogue->find(id.asString());
        if (found == catalogue->end()) {
            m_context.log("store: product \"" + id.asString() + "\" is not in " +
                          getCataloguePath().string());
            continue;
        }
        answered.push_back(found->second);
    }
    m_context.game.call("onProductRequestSuccess",
                        engine::Value(engine::ValueMap{{"products", engine::Value(answered)}}));
}

void StoreService::purchase(const engine::ValueMap& parameters) {
    const engine::Value* idValue = member(parameters, "productID");
    const std::string id = idValue ? idValue->asString() : std::string();
    std::string error;
    const auto catalogue = readCatalogue(error);
    // A missing productID gives an empty id, which readCatalogue never lets into the map, so it
    // ends here too. The catalogue is tested first because count needs one.
    if (!catalogue || !catalogue->count(id)) {
        const std::string message =
            catalogue ? "store: product \"" + id + "\" is not in the catalogue" : error;
        m_context.log(message);
        m_context.game.call("onFailure", engine::Value(engine::ValueMap{{"purchasedID", id},
                                                                        {"message", message}}));
        return;
    }
    const auto setting =
        m_context.settings ? m_context.settings->getValue(RESULT_SETTING) : std::nullopt;
    const std::string result = setting.value_or("success");
    if (result == "cancel") {
        m_context.game.call("onCanceled", engine::Value(engine::ValueMap{{"purchasedID", id}}));
        return;
    }
    if (result != "success") {
        // A value outside the three known words still declines the purchase, but is logged, so a
        // misspelt setting does not look like a chosen failure.
        if (result != "failure") {
            m_context.log(std::string("store: ") + RESULT_SETTING + ": \"" + result +
                          "\" is not success, failure or cancel; the purchase fails");
        }
        m_context.game.call("onFailure",
                            engine::Value(engine::ValueMap{{"purchasedID", id},
                                                           {"message", "Desktop store declined"}}));
        return;
    }
    // The counter makes repeated receipts differ: the first two purchases of "coins" give
    // "desktop-coins-1" and "desktop-coins-2". Failed and cancelled purchases do not advance it,
    // and it starts again at zero with a new service.
    ++m_purchases;
    engine::ValueMap receipt{{"receipt", "desktop-" + id + "-" + std::to_string(m_purchases)},
                             {"store", "desktop"},
                             {"signature", ""}};
    // The receipt goes out before onSuccess, so the game has been sent it by the time it hears
    // that the purchase is complete.
    m_context.game.call("onUpdateProduct",
                        engine::Value(engine::ValueMap{{"purchasedId", id},
                                                       {"receiptInfo", engine::Value(receipt)}}));
    m_context.game.call("onSuccess", engine::Value(engine::ValueMap{{"purchasedID", id}}));
}

}  // namespace host
