/*
 * Checks that the shop can price what it offers on a computer without a store catalogue of its
 * own. It collects the bundle ids from the packaged shop configuration, asks the store service
 * which catalogue it would use, and requires a numeric price there for each id. The packaged
 * catalogue is found through the shared FileUtils search paths, so the content directory has to be
 * added before the service is asked.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "HostTestSupport.h"
#include "engine/files/FileUtils.h"
#include "engine/files/PropertyList.h"
#include "host/StoreService.h"

namespace {

// Lists the products that have both an id and a numeric price. An entry with a missing price, or a
// price stored as text, is skipped and later shows up as a bundle without a price.
std::set<std::string> productIds(const engine::Value& list) {
    std::set<std::string> ids;
    for (const auto& entry : list.asValueVector()) {
        const auto& map = entry.asValueMap();
        const auto id = map.find("productIdentifier");
        const auto price = map.find("price");
        if (id != map.end() && price != map.end() && price->second.isNumber()) {
            ids.insert(id->second.asString());
        }
    }
    return ids;
}

// The ids of every bundle the packaged shop catalogue offers, wherever they sit in it.
void collectBundleIds(const engine::Value& value, std::set<std::string>& ids) {
    // Searching from position 0 for a match at 0 tests for a prefix, so an id in the middle of a
    // longer text is not taken. Lists and maps are walked to any depth, and for maps the values
    // are searched but not the keys.
    if (value.getType() == engine::Value::Type::String) {
        if (value.asString().rfind("com.tovalune.slots.", 0) == 0) {
            ids.insert(value.asString());
        }
    } else if (value.getType() == engine::Value::Type::Vector) {
        for (const auto& item : value.asValueVector()) {
            collectBundleIds(item, ids);
        }
    } else if (value.getType() == engine::Value::Type::Map) {
        for (const auto& [key, item] : value.asValueMap()) {
            collectBundleIds(item, ids);
        }
    }
}

// A parse failure is recorded with the parser's message, and an empty value is returned because
// this helper cannot stop the test that called it.
engine::Value readList(const std::filesystem::path& path) {
    std::string error;
    auto value = engine::parsePropertyList(readFile(path), &error, path.string());
    EXPECT_TRUE(value.has_value()) << error;
    return value ? *value : engine::Value();
}

// A player's desktop has no store catalogue of its own: the shop must still sell every bundle
// of the packaged shop at a price, instead of failing its product request.
TEST(PackagedStoreCatalogueTest, WithoutACatalogueOfItsOwnTheStorePricesEveryPackagedBundle) {
    const std::filesystem::path source = SLOTS_SOURCE_DIR;
    engine::FileUtils& files = engine::FileUtils::getInstance();
    files.addSearchPath((source / "content").string());

    TemporaryDirectory directory;
    host::HostContext context;
    context.writableDirectory = directory.path();
    host::StoreService store(context);
    const std::filesystem::path path = store.getCataloguePath();
    // Both paths are normalised first, so that a doubled separator or a "." does not make equal
    // paths differ.
    EXPECT_EQ(
        path.lexically_normal(),
        (source / "content" / host::StoreService::PACKAGED_CATALOGUE_FILE).lexically_normal());

    std::set<std::string> sold;
    collectBundleIds(readList(source / "game/modules/resources/ModuleInappPurchaseResources/"
                                       "Configs/InAppPurchase.plist"),
                     sold);
    // Without this check an empty set would skip the loop below and the test would pass without
    // comparing anything.
    ASSERT_FALSE(sold.empty());
    const std::set<std::string> priced = productIds(readList(path));
    for (const auto& id : sold) {
        EXPECT_EQ(priced.count(id), 1u) << id << " has no price in " << path;
    }

    // A catalogue of the player's own comes first.
    writeFile(directory.path() / host::StoreService::DEFAULT_CATALOGUE_FILE, "<plist/>");
    // The same store object is asked again and must notice the new file, so the choice cannot be
    // remembered from the first call. The file lists no products, yet it is still preferred over
    // the packaged one.
    EXPECT_EQ(store.getCataloguePath(),
              directory.path() / host::StoreService::DEFAULT_CATALOGUE_FILE);
}

}  // namespace
