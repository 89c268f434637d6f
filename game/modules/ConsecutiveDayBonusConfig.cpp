/*
 * Builds the map of the seven reward days, either from the built-in table or from configuration
 * rows. Each row is checked in turn for Day, Amount, Multiplier and RewardType, and the first
 * wrong field drops the row with one error. Days left empty afterwards are filled from the
 * built-in table, so callers can look up days 1 to 7 without checking. Nothing is logged here; the
 * caller gets the errors.
 */
#include "game/modules/ConsecutiveDayBonusConfig.h"

#include <optional>

#include "game/modules/ValueNumbers.h"

namespace modules {
namespace {

std::shared_ptr<ConsecutiveDayBonusModel> makeDay(int day, int amount, bool multiplier,
                                                  const std::string& type) {
    auto model = std::make_shared<ConsecutiveDayBonusModel>();
    model->setRewardDay(day);
    model->setRewardAmount(amount);
    model->setMultiplierFlag(multiplier);
    model->setRewardType(type);
    return model;
}

}  // namespace

ConsecutiveDayMap defaultConsecutiveDays() {
    static const int amounts[CONSECUTIVE_DAYS] = {10000, 20000, 30000, 40000, 50000, 75000, 100000};
    ConsecutiveDayMap days;
    for (int day = 1; day <= CONSECUTIVE_DAYS; ++day) {
        // Days count from 1 and the table from 0: day 3 takes amounts[2], 30000 coins. The last
        // day alone has the multiplier flag.
        days[day] = makeDay(day, amounts[day - 1], day == CONSECUTIVE_DAYS, "Coins");
    }
    return days;
}

ConsecutiveDayMap readConsecutiveDays(const engine::ValueMap& configuration,
                                      const std::string& source, std::vector<std::string>& errors) {
    ConsecutiveDayMap days;
    const auto results = configuration.find("results");
    // Without a usable list the map stays empty and the loop at the end fills it, so the caller
    // gets eight errors: this one and one for each day.
    if (results == configuration.end() ||
        results->second.getType() != engine::Value::Type::Vector) {
        errors.push_back(source + ": results: missing or not a list");
    } else {
        const auto& rows = results->second.asValueVector();
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const std::string where = source + ": results[" + std::to_string(i) + "]";
            if (rows[i].getType() != engine::Value::Type::Map) {
                errors.push_back(where + ": expected a row, found " + rows[i].describe());
                continue;
            }
            const auto& row = rows[i].asValueMap();
            // Points into `row`, or is null for an absent key, which lets optional fields be told
            // apart from wrong ones.
            const auto field = [&](const char* key) -> const engine::Value* {
                const auto found = row.find(key);
                return found == row.end() ? nullptr : &found->second;
            };
            const engine::Value* dayValue = field("Day");
            const std::optional<int> day = dayValue ? wholeInt(*dayValue) : std::nullopt;
            if (!day || *day < 1 || *day > CONSECUTIVE_DAYS) {
                errors.push_back(where + ".Day: expected a day 1 to 7, found " +
                                 (dayValue ? dayValue->describe() : std::string("nothing")));
                continue;
            }
            const engine::Value* amountValue = field("Amount");
            const std::optional<int> amount = amountValue ? wholeInt(*amountValue) : std::nullopt;
            if (!amount || *amount < 0) {
                errors.push_back(where + ".Amount: expected a whole amount of at least 0, found " +
                                 (amountValue ? amountValue->describe() : std::string("nothing")));
                continue;
            }
            const engine::Value* multiplier = field("Multiplier");
            // An absent Multiplier counts as false, but one of another type drops the whole row.
            if (multiplier && multiplier->getType() != engine::Value::Type::Bool) {
                errors.push_back(where + ".Multiplier: expected true or false, found " +
                                 multiplier->describe());
                continue;
            }
            const engine::Value* type = field("RewardType");
            if (type && type->getType() != engine::Value::Type::String) {
                errors.push_back(where + ".RewardType: expected a text, found " + type->describe());
                continue;
            }
            // Reached after the whole row has passed, so a bad later row can't displace a good
            // earlier one: amounts 500 and then -1 for day 2 leave 500.
            days[*day] = makeDay(*day, *amount, multiplier && multiplier->asBool(),
                                 type ? type->asString() : "Coins");
        }
    }
    const ConsecutiveDayMap defaults = defaultConsecutiveDays();
    for (int day = 1; day <= CONSECUTIVE_DAYS; ++day) {
        if (!days.count(day)) {
            errors.push_back(source + ": results: day " + std::to_string(day) +
                             " is not configured; using its default reward");
            days[day] = defaults.at(day);
        }
    }
    return days;
}

}  // namespace modules
