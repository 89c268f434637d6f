/*
 * Shares one texture per picture file, stored under its resolved path, next to textures that
 * callers add under their own keys. addImage looks in the map, then loads and stores; lookups and
 * removals accept either form of the name. The map holds a reference to each texture, so entries
 * stay until they are removed.
 */
#include "engine/render/TextureCache.h"

#include <cstdio>

#include "engine/files/FileUtils.h"

namespace engine {

TextureCache& TextureCache::getInstance() {
    static TextureCache cache;
    return cache;
}

// An unresolved name serves as its own key, so failures can be remembered too.
std::string TextureCache::keyFor(const std::string& filename) const {
    const std::string fullPath = FileUtils::getInstance().fullPathForFilename(filename);
    return fullPath.empty() ? filename : fullPath;
}

RefPtr<Texture> TextureCache::addImage(const std::string& filename, std::string* error) {
    if (filename.empty()) {
        if (error) {
            *error = "no picture file named";
        }
        return nullptr;
    }
    const std::string key = keyFor(filename);
    if (auto found = m_textures.find(key); found != m_textures.end()) {
        return found->second;
    }
    // Finds textures stored by addTexture, whose keys need not be paths.
    if (auto found = m_textures.find(filename); found != m_textures.end()) {
        return found->second;
    }
    std::string message;
    std::optional<Image> image;
    const std::string fullPath = FileUtils::getInstance().fullPathForFilename(filename);
    if (fullPath.empty()) {
        message = "picture \"" + filename + "\" not found in the search paths";
    } else {
        image = loadImageFile(fullPath, &message);
    }
    if (!image) {
        // insert() reports true only the first time, which limits printing to once per key. The
        // load itself is tried again on each call, so a file that turns up later is found.
        if (m_failed.insert(key).second && m_reportsFailures) {
            std::fprintf(stderr, "[render] %s\n", message.c_str());
        }
        if (error) {
            *error = message;
        }
        return nullptr;
    }
    RefPtr<Texture> texture = Texture::create(std::move(*image), filename);
    m_textures[key] = texture;
    return texture;
}

// Replaces what the key held before; a null texture is ignored.
void TextureCache::addTexture(const RefPtr<Texture>& texture, const std::string& key) {
    if (texture) {
        m_textures[key] = texture;
    }
}

// The pointer carries no reference of its own, so a caller that keeps it must take one before the
// entry is removed.
Texture* TextureCache::getTextureForKey(const std::string& filenameOrKey) const {
    if (auto found = m_textures.find(filenameOrKey); found != m_textures.end()) {
        return found->second.get();
    }
    if (auto found = m_textures.find(keyFor(filenameOrKey)); found != m_textures.end()) {
        return found->second.get();
    }
    return nullptr;
}

void TextureCache::removeTextureForKey(const std::string& filenameOrKey) {
    // An exact key wins; the resolved path is tried only when nothing was stored under the name as
    // given.
    if (m_textures.erase(filenameOrKey) == 0) {
        m_textures.erase(keyFor(filenameOrKey));
    }
    // Forgetting the failure lets the next one be printed again.
    m_failed.erase(keyFor(filenameOrKey));
}

void TextureCache::removeUnusedTextures() {
    for (auto it = m_textures.begin(); it != m_textures.end();) {
        // A count of 1 is the map's own reference, so nobody else holds the texture.
        if (it->second->getReferenceCount() == 1) {
            it = m_textures.erase(it);
        } else {
            ++it;
        }
    }
}

void TextureCache::removeAllTextures() {
    m_textures.clear();
    m_failed.clear();
}

}  // namespace engine
