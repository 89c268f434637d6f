#pragma once

#include <string>
#include <unordered_map>
#include <unordered_set>

#include "engine/base/RefPtr.h"
#include "engine/render/Texture.h"

namespace engine {

// Pictures loaded once per full path (found through FileUtils' search paths). A file that is
// missing or damaged is reported once with its name and gives null; later calls for the same
// name give null quietly until the cache is cleared.
class TextureCache {
public:
    static TextureCache& getInstance();

    RefPtr<Texture> addImage(const std::string& filename, std::string* error = nullptr);
    // Textures made elsewhere (render textures) under a key of the caller's choosing.
    void addTexture(const RefPtr<Texture>& texture, const std::string& key);
    Texture* getTextureForKey(const std::string& filenameOrKey) const;
    void removeTextureForKey(const std::string& filenameOrKey);
    // Drops every texture nothing else holds.
    void removeUnusedTextures();
    void removeAllTextures();
    std::size_t getTextureCount() const { return m_textures.size(); }
    // Whether a missing or damaged picture is printed (the caller still gets null and the
    // error). Tools that read layouts for their structure only turn it off.
    void setReportsFailures(bool reports) { m_reportsFailures = reports; }
    bool reportsFailures() const { return m_reportsFailures; }

private:
    std::string keyFor(const std::string& filename) const;

    std::unordered_map<std::string, RefPtr<Texture>> m_textures;
    std::unordered_set<std::string> m_failed;  // reported once
    bool m_reportsFailures = true;
};

}  // namespace engine
