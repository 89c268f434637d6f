/*
 * Creates textures with a process-wide unique id and counts each replacement of their pixels.
 */
#include "engine/render/Texture.h"

#include <atomic>

namespace engine {

namespace {
std::atomic<std::uint64_t> s_nextTextureId{1};
}

RefPtr<Texture> Texture::create(Image image, std::string name) {
    return makeRef<Texture>(std::move(image), std::move(name));
}

Texture::Texture(Image image, std::string name)
    : m_image(std::move(image)), m_name(std::move(name)), m_id(s_nextTextureId++) {}

// The id stays the same; only the version tells devices to upload again.
void Texture::updateImage(Image image) {
    m_image = std::move(image);
    ++m_version;
}

}  // namespace engine
