#pragma once

#include <filesystem>
#include <string>

#include "host/HostContext.h"
#include "host/IHostService.h"

namespace host {

// The store module's host side. Products and prices come from a catalogue property list (an
// array of product dictionaries with "productIdentifier", "title", "description", "price",
// "priceStr", "currencyCode", "currencySymbol"); how a purchase ends is a setting, so the
// success, failure and cancel paths can all be played on a desktop.
class StoreService : public IHostService {
public:
    static constexpr const char* RECEIVER_NAME = "ndk-receiver-iap-module";
    static constexpr const char* MODULE_CLASS_PATH =
        "com/tovalune/inapppurchase/InAppPurchaseHandler";
    // Path of the catalogue; when unset, "StoreCatalogue.plist" in the writable directory, and
    // without that file the game's packaged "data/StoreCatalogue.plist".
    static constexpr const char* CATALOGUE_SETTING = "DESKTOP_STORE_CATALOGUE";
    static constexpr const char* DEFAULT_CATALOGUE_FILE = "StoreCatalogue.plist";
    static constexpr const char* PACKAGED_CATALOGUE_FILE = "data/StoreCatalogue.plist";
    // "success" (when unset), "failure" or "cancel".
    static constexpr const char* RESULT_SETTING = "DESKTOP_STORE_PURCHASE_RESULT";

    explicit StoreService(const HostContext& context) : m_context(context) {}

    std::string getReceiverName() const override { return RECEIVER_NAME; }
    std::string getModuleClassPath() const override { return MODULE_CLASS_PATH; }
    bool handleMessage(const std::string& methodName, const engine::ValueMap& parameters) override;

    std::filesystem::path getCataloguePath() const;

private:
    void requestProducts(const engine::ValueMap& parameters);
    void purchase(const engine::ValueMap& parameters);
    // The catalogue's products by id; nothing (reported) when the file cannot be read.
    std::optional<engine::ValueMap> readCatalogue(std::string& error) const;

    const HostContext& m_context;
    int m_purchases = 0;
};

}  // namespace host
