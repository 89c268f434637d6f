#pragma once

#include <memory>
#include <string>
#include <vector>

// One entry of the global order in which kinds of offer are tried ("VideoAd", "Ad", "Rate",
// ...); lower priorities are tried first.
class PlacementOrderModel {
public:
    const std::string& getPlacementName() const { return m_placementName; }
    void setPlacementName(const std::string& name) { m_placementName = name; }
    int getPriority() const { return m_priority; }
    void setPriority(int priority) { m_priority = priority; }

private:
    std::string m_placementName;
    int m_priority = 0;
};

using PlacementOrderList = std::vector<std::shared_ptr<PlacementOrderModel>>;
