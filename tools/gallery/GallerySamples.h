#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/scene/Scene.h"

namespace gallery {

// One thing the renderer draws, shown on its own: the gallery's `--sample NAME` and the
// screenshot tests build the same scene from it.
struct Sample {
    std::string name;
    std::string description;
    // Fills a running-size scene (design units, 2048 x 1152 by default).
    std::function<void(engine::Scene& scene)> build;
};

const std::vector<Sample>& allSamples();
const Sample* findSample(const std::string& name);

// The folder of the gallery's pictures: <build>/content/gallery, drawn by tools/contentgen.
std::string defaultAssetsFolder();
// Puts the assets folder first in the file search paths and loads the sample sheet once.
void prepareAssets(const std::string& assetsFolder);

// A scene holding the sample (a backdrop and a caption included), or null for an unknown name.
engine::RefPtr<engine::Scene> createSampleScene(const std::string& name);

}  // namespace gallery
