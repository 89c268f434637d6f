/*
 * Draws through SDL while avoiding repeated scaling and resampling on the CPU. A textured quad
 * first gets its plain upload; an upright one is then blitted from that or from a prescaled copy,
 * and other shapes use a resampled copy or fall back to two triangles. The three texture caches
 * share the m_frame counter: beginFrame advances it, draws stamp entries with it, and endFrame
 * uses the stamps to drop stale ones. Copies normally wait for a later frame that asks for the
 * same thing, so beginFrame and endFrame must bracket each frame's draws.
 */
#include "engine/render/sdl2/SdlRenderDevice.h"

#include <SDL.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/render/Texture.h"
#include "engine/render/sdl2/QuadResampler.h"

namespace engine {

namespace {

SDL_BlendMode toSdl(BlendMode blend) {
    switch (blend) {
        case BlendMode::Additive:
            return SDL_BLENDMODE_ADD;
        case BlendMode::None:
            return SDL_BLENDMODE_NONE;
        case BlendMode::Alpha:
            break;
    }
    return SDL_BLENDMODE_BLEND;
}

SDL_Vertex toSdl(const DeviceVertex& v) {
    SDL_Vertex out;
    out.position = SDL_FPoint{v.x, v.y};
    out.color = SDL_Color{v.color.r, v.color.g, v.color.b, v.color.a};
    out.tex_coord = SDL_FPoint{v.u, v.v};
    return out;
}

// One absolute tolerance serves both pixel positions and texture coordinates, absorbing the
// rounding left by transforms.
bool same(float a, float b) {
    return std::fabs(a - b) < 1e-3f;
}

// Corners bl, br, tr, tl of an upright rectangle on screen.
bool isScreenAligned(const DeviceVertex (&c)[4]) {
    // A mirrored rectangle passes too, since only shared coordinates are compared and not their
    // order. A quarter turn fails, because there corners 0 and 1 share x instead of y.
    return same(c[0].y, c[1].y) && same(c[2].y, c[3].y) && same(c[0].x, c[3].x) &&
           same(c[1].x, c[2].x);
}

// Two triangles that share the diagonal from bottom left to top right.
constexpr int QUAD_INDICES[6] = {0, 1, 2, 0, 2, 3};

}  // namespace

SdlRenderDevice::SdlRenderDevice(SDL_Renderer* renderer) : m_renderer(renderer) {}

// The textures belong to m_renderer, so it must still exist here.
SdlRenderDevice::~SdlRenderDevice() {
    for (auto& [id, upload] : m_uploads) {
        SDL_DestroyTexture(upload.texture);
    }
    for (auto& [key, scaled] : m_scaled) {
        if (scaled.texture) {
            SDL_DestroyTexture(scaled.texture);
        }
    }
    for (auto& [key, turned] : m_turned) {
        if (turned.texture) {
            SDL_DestroyTexture(turned.texture);
        }
    }
}

// Multiplying before each value is mixed in makes the order count, so swapped edges generally land
// in different buckets. Every field that equality compares takes part.
std::size_t SdlRenderDevice::TurnedKeyHash::operator()(const TurnedKey& k) const {
    std::size_t h = std::hash<std::uint64_t>()(k.textureId);
    for (int v : k.shape) {
        h = h * 1000003u ^ std::hash<int>()(v);
    }
    for (int v : k.coordinates) {
        h = h * 1000003u ^ std::hash<int>()(v);
    }
    return h;
}

// Returns true once the quad is drawn from a resampled copy, and false when the caller has to draw
// it as triangles.
bool SdlRenderDevice::drawTurnedCopy(const Texture& texture, const DeviceVertex (&c)[4],
                                     BlendMode blend) {
    const float ax = c[1].x - c[0].x, ay = c[1].y - c[0].y;
    const float bx = c[3].x - c[0].x, by = c[3].y - c[0].y;
    // Only parallelograms (every node transform gives one) of a sensible size.
    if (!same(c[2].x, c[0].x + ax + bx) || !same(c[2].y, c[0].y + ay + by)) {
        return false;
    }
    TurnedKey key;
    key.textureId = texture.getId();
    const float shape[4] = {ax, ay, bx, by};
    for (int i = 0; i < 4; ++i) {
        // Rounding to 1/16 pixel lets tiny float differences share a copy: edges of 10.0 and 10.02
        // both give 160, while 10.04 gives 161. The position is left out of the key, so a picture
        // that moves without turning keeps its copy.
        key.shape[i] = static_cast<int>(std::lround(shape[i] * 16.0f));
    }
    const float uv[6] = {c[0].u, c[0].v, c[1].u, c[1].v, c[3].u, c[3].v};
    for (int i = 0; i < 6; ++i) {
        key.coordinates[i] = static_cast<int>(std::lround(uv[i] * 65536.0f));
    }
    // An entry is made even if no copy follows, since it has to remember when this shape was first
    // asked for.
    auto [it, inserted] = m_turned.try_emplace(key);
    Turned& turned = it->second;
    if (inserted || turned.version != texture.getVersion()) {
        // New, or new pixels (a turned counter): the old copy goes, the wait starts again.
        if (turned.texture) {
            SDL_DestroyTexture(turned.texture);
            turned.texture = nullptr;
        }
        turned.version = texture.getVersion();
        turned.firstAskedFrame = m_frame;
    }
    turned.lastUsedFrame = m_frame;
    // SDL's software triangles take a quarter-turned quad for a plain rectangle and lose the
    // turn: those always go through the copy.
    const bool quarterTurn = same(c[0].x, c[1].x) && same(c[2].x, c[3].x) && same(c[0].y, c[3].y) &&
                             same(c[1].y, c[2].y);
    if (!turned.texture) {
        // A shape first asked for in frame 10 is refused throughout frame 10, however often it is
        // drawn, and gets its copy when asked for again in a later frame. New pixels restart this
        // wait.
        if (turned.firstAskedFrame == m_frame && !quarterTurn) {
            return false;  // maybe turning every frame: no copy until it holds still
        }
        // The four corners relative to bottom left, from which the copy's bounds follow.
        const float xs[4] = {0.0f, ax, bx, ax + bx};
        const float ys[4] = {0.0f, ay, by, ay + by};
        const float minX = *std::min_element(xs, xs + 4), maxX = *std::max_element(xs, xs + 4);
        const float minY = *std::min_element(ys, ys + 4), maxY = *std::max_element(ys, ys + 4);
        // The bounds get room on each side. With minX = -4 and maxX = 3, offsetX is -5 and width
        // is 9, so the copy spans -5 to 4; the extra column on the right takes up the corner's
        // fraction of a pixel, which is below 1.
        turned.offsetX = std::floor(minX) - 1.0f;
        turned.offsetY = std::floor(minY) - 1.0f;
        turned.width = static_cast<int>(std::ceil(maxX) - turned.offsetX) + 1;
        turned.height = static_cast<int>(std::ceil(maxY) - turned.offsetY) + 1;
        if (turned.width > 4096 || turned.height > 4096) {
            return false;
        }
        // Resampled with the bottom-left corner at its exact fraction of a pixel.
        const float fx = c[0].x - std::floor(c[0].x);
        const float fy = c[0].y - std::floor(c[0].y);
        DeviceVertex local[4];
        for (int i = 0; i < 4; ++i) {
            local[i] = c[i];
            // Moves the quad so that bottom left sits at (fx, fy). The whole-pixel part of its
            // position is added back when the copy is drawn, which lets one copy serve many
            // positions.
            local[i].x = c[i].x - c[0].x + fx;
            local[i].y = c[i].y - c[0].y + fy;
        }
        const Image image = resampleQuad(texture.getImage(), local, turned.offsetX, turned.offsetY,
                                         turned.width, turned.height);
        turned.texture = SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_ARGB8888,
                                           SDL_TEXTUREACCESS_STATIC, turned.width, turned.height);
        // The entry keeps its null texture, so the quad is drawn as triangles and a later draw
        // tries again.
        if (!turned.texture) {
            return false;
        }
        // The buffer is shared with uploadFor and holds nothing of value between calls, because
        // SDL_UpdateTexture copies the pixels out before returning. Keeping it as a member saves
        // an allocation for each upload.
        m_convertBuffer.resize(image.rgba.size());
        SDL_ConvertPixels(image.width, image.height, SDL_PIXELFORMAT_RGBA32, image.rgba.data(),
                          image.width * 4, SDL_PIXELFORMAT_ARGB8888, m_convertBuffer.data(),
                          image.width * 4);
        SDL_UpdateTexture(turned.texture, nullptr, m_convertBuffer.data(), image.width * 4);
        ++m_stats.textureUploads;
    }
    const Color4B& color = c[0].color;
    // SDL keeps blend mode and tint on the texture, and quads with different colours may share
    // this copy, so they are set anew for each draw.
    SDL_SetTextureBlendMode(turned.texture, toSdl(blend));
    SDL_SetTextureColorMod(turned.texture, color.r, color.g, color.b);
    SDL_SetTextureAlphaMod(turned.texture, color.a);
    // The target has the copy's own size and starts on a whole pixel, so nothing is rescaled. A
    // corner at x = 20.25 with offsetX = -5 puts the left side at 15.
    const SDL_Rect dst{static_cast<int>(std::floor(c[0].x) + turned.offsetX),
                       static_cast<int>(std::floor(c[0].y) + turned.offsetY), turned.width,
                       turned.height};
    SDL_RenderCopy(m_renderer, turned.texture, nullptr, &dst);
    return true;
}

std::size_t SdlRenderDevice::ScaledKeyHash::operator()(const ScaledKey& k) const {
    std::size_t h = std::hash<std::uint64_t>()(k.textureId);
    for (int v : {k.srcX, k.srcY, k.srcW, k.srcH, k.dstW, k.dstH}) {
        h = h * 1000003u ^ std::hash<int>()(v);
    }
    return h;
}

// Entries still waiting for their second frame have no texture and are not counted, so this can be
// less than the size of m_scaled.
std::size_t SdlRenderDevice::getScaledCopyCount() const {
    std::size_t count = 0;
    for (const auto& [key, scaled] : m_scaled) {
        count += scaled.texture ? 1 : 0;
    }
    return count;
}

// Returns null while there is no copy to use, and the caller then lets SDL scale the plain upload.
// The returned texture stays owned by m_scaled.
SDL_Texture* SdlRenderDevice::scaledFor(const Texture& texture, const ScaledKey& key) {
    auto [it, inserted] = m_scaled.try_emplace(key);
    Scaled& scaled = it->second;
    if (inserted || scaled.version != texture.getVersion()) {
        // New, or the pixels changed (a counter label): wait for a second frame at this size.
        if (scaled.texture) {
            SDL_DestroyTexture(scaled.texture);
            scaled.texture = nullptr;
        }
        scaled.version = texture.getVersion();
        scaled.firstAskedFrame = m_frame;
    }
    scaled.lastUsedFrame = m_frame;
    if (scaled.texture) {
        return scaled.texture;
    }
    // Several draws within one frame still count as the first asking; only a later frame gets past
    // this point.
    if (scaled.firstAskedFrame == m_frame) {
        return nullptr;
    }
    const Image& image = texture.getImage();
    SDL_Surface* source =
        SDL_CreateRGBSurfaceWithFormat(0, key.srcW, key.srcH, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Surface* target =
        SDL_CreateRGBSurfaceWithFormat(0, key.dstW, key.dstH, 32, SDL_PIXELFORMAT_ARGB8888);
    if (source && target) {
        SDL_LockSurface(source);
        // Starting at the source corner but stepping by the full image's row length cuts the
        // rectangle out. Stretching this cutout instead of the whole image keeps the filter from
        // mixing in neighbouring texels from outside the rectangle.
        SDL_ConvertPixels(key.srcW, key.srcH, SDL_PIXELFORMAT_RGBA32,
                          image.pixel(key.srcX, key.srcY), image.width * 4,
                          SDL_PIXELFORMAT_ARGB8888, source->pixels, source->pitch);
        SDL_UnlockSurface(source);
        // If stretching fails the texture stays null, and the next draw at this size tries again.
        if (SDL_SoftStretchLinear(source, nullptr, target, nullptr) == 0) {
            scaled.texture = SDL_CreateTextureFromSurface(m_renderer, target);
            ++m_stats.textureUploads;
        }
    }
    // SDL_FreeSurface ignores null, so this also serves when only one surface could be made.
    SDL_FreeSurface(source);
    SDL_FreeSurface(target);
    return scaled.texture;
}

Size SdlRenderDevice::getOutputSizeInPixels() const {
    int width = 0;
    int height = 0;
    SDL_GetRendererOutputSize(m_renderer, &width, &height);
    return Size(static_cast<float>(width), static_cast<float>(height));
}

void SdlRenderDevice::beginFrame(const Color4B& clearColor) {
    // Copies depend on this step: if the number stood still, firstAskedFrame would keep matching
    // m_frame and neither scaled nor ordinary turned copies would ever be made.
    ++m_frame;
    // A clip left over from the previous frame would otherwise go on cutting this frame's draws.
    SDL_RenderSetClipRect(m_renderer, nullptr);
    SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(m_renderer, clearColor.r, clearColor.g, clearColor.b, clearColor.a);
    SDL_RenderClear(m_renderer);
}

// Returns the texture's current pixels as an SDL texture owned by m_uploads, or null when there is
// nothing to draw with.
SDL_Texture* SdlRenderDevice::uploadFor(const Texture& texture) {
    Upload& upload = m_uploads[texture.getId()];
    // Stamped before any return, so an entry that only records a failed version also survives
    // while its texture is still being asked for.
    upload.lastUsedFrame = m_frame;
    if (upload.texture && upload.version == texture.getVersion()) {
        return upload.texture;
    }
    const Image& image = texture.getImage();
    // A failure counts for one version only: changed pixels get a fresh attempt.
    if (image.empty() || upload.failedVersion == texture.getVersion()) {
        return nullptr;
    }
    // An SDL texture cannot change size. New pixels of the same size overwrite the old ones in
    // place, and other sizes need a new texture.
    if (upload.texture) {
        int w = 0, h = 0;
        SDL_QueryTexture(upload.texture, nullptr, nullptr, &w, &h);
        if (w != image.width || h != image.height) {
            SDL_DestroyTexture(upload.texture);
            upload.texture = nullptr;
        }
    }
    if (!upload.texture) {
        // ARGB8888 is what the software renderer's surfaces use: its fast blitters need no
        // conversion per draw.
        upload.texture = SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_ARGB8888,
                                           SDL_TEXTUREACCESS_STATIC, image.width, image.height);
        if (!upload.texture) {
            std::fprintf(stderr, "[render] cannot upload texture \"%s\" (%dx%d): %s\n",
                         texture.getName().c_str(), image.width, image.height, SDL_GetError());
            upload.failedVersion = texture.getVersion();
            return nullptr;
        }
    }
    m_convertBuffer.resize(image.rgba.size());
    SDL_ConvertPixels(image.width, image.height, SDL_PIXELFORMAT_RGBA32, image.rgba.data(),
                      image.width * 4, SDL_PIXELFORMAT_ARGB8888, m_convertBuffer.data(),
                      image.width * 4);
    SDL_UpdateTexture(upload.texture, nullptr, m_convertBuffer.data(), image.width * 4);
    upload.version = texture.getVersion();
    ++m_stats.textureUploads;
    return upload.texture;
}

void SdlRenderDevice::drawTexturedQuad(const Texture& texture, const DeviceVertex (&corners)[4],
                                       BlendMode blend) {
    // Fetched even when a scaled or turned copy ends up on screen, so the fallback is ready and
    // the upload does not age out while its copies are in use.
    SDL_Texture* sdlTexture = uploadFor(texture);
    if (!sdlTexture) {
        return;
    }
    ++m_stats.quads;
    SDL_SetTextureBlendMode(sdlTexture, toSdl(blend));
    const Color4B& color = corners[0].color;
    const float texW = static_cast<float>(texture.getPixelsWide());
    const float texH = static_cast<float>(texture.getPixelsHigh());
    // Upright pictures go through the renderer's copy, which the software renderer blits;
    // anything turned or sheared is drawn as two triangles.
    const bool uprightCoordinates =
        same(corners[0].v, corners[1].v) && same(corners[2].v, corners[3].v) &&
        same(corners[0].u, corners[3].u) && same(corners[1].u, corners[2].u);
    if (isScreenAligned(corners) && uprightCoordinates) {
        SDL_SetTextureColorMod(sdlTexture, color.r, color.g, color.b);
        SDL_SetTextureAlphaMod(sdlTexture, color.a);
        int flip = SDL_FLIP_NONE;
        float x0 = corners[0].x, x1 = corners[1].x;
        float u0 = corners[0].u, u1 = corners[1].u;
        // Only a disagreement between screen and texture direction mirrors the picture. x from 50
        // to 10 with u from 0 to 1 flips it; with u from 1 to 0 the two reversals cancel out.
        if ((x1 < x0) != (u1 < u0)) {
            flip |= SDL_FLIP_HORIZONTAL;
        }
        // Screen y grows downwards from the top corners (3, 2) to the bottom ones (0, 1).
        float yTop = corners[3].y, yBottom = corners[0].y;
        float vTop = corners[3].v, vBottom = corners[0].v;
        if ((yBottom < yTop) != (vBottom < vTop)) {
            flip |= SDL_FLIP_VERTICAL;
        }
        const SDL_FRect dst{std::min(x0, x1), std::min(yTop, yBottom), std::fabs(x1 - x0),
                            std::fabs(yBottom - yTop)};
        const float su = std::min(u0, u1) * texW;
        const float sv = std::min(vTop, vBottom) * texH;
        // Texture coordinates become whole texels: u from 0.25 to 0.5 in a picture 256 wide gives
        // x = 64 and w = 64.
        const SDL_Rect src{static_cast<int>(std::lround(su)), static_cast<int>(std::lround(sv)),
                           static_cast<int>(std::lround(std::fabs(u1 - u0) * texW)),
                           static_cast<int>(std::lround(std::fabs(vBottom - vTop) * texH))};
        // scaledFor reads these texels straight from the image, so the rectangle must lie inside
        // the picture from here on.
        if (src.w <= 0 || src.h <= 0 || src.x < 0 || src.y < 0 ||
            src.x + src.w > texture.getPixelsWide() || src.y + src.h > texture.getPixelsHigh()) {
            return;
        }
        const int dstW = static_cast<int>(std::lround(dst.w));
        const int dstH = static_cast<int>(std::lround(dst.h));
        // A copy pays off only when the size changes, and the upper limit bounds the memory one
        // copy can take. A quad that rounds to zero pixels on a side also skips it.
        if ((dstW != src.w || dstH != src.h) && dstW > 0 && dstH > 0 && dstW <= 4096 &&
            dstH <= 4096) {
            // Position, tint and flip are left out of the key because they are applied while
            // drawing, so a moving or fading picture keeps its copy.
            const ScaledKey key{texture.getId(), src.x, src.y, src.w, src.h, dstW, dstH};
            if (SDL_Texture* scaled = scaledFor(texture, key)) {
                SDL_SetTextureBlendMode(scaled, toSdl(blend));
                SDL_SetTextureColorMod(scaled, color.r, color.g, color.b);
                SDL_SetTextureAlphaMod(scaled, color.a);
                // The rounded size matches the copy texel for pixel: a quad 99.6 wide is drawn 100
                // wide, so SDL has nothing left to scale.
                const SDL_FRect exact{dst.x, dst.y, static_cast<float>(dstW),
                                      static_cast<float>(dstH)};
                SDL_RenderCopyExF(m_renderer, scaled, nullptr, &exact, 0.0, nullptr,
                                  static_cast<SDL_RendererFlip>(flip));
                return;
            }
        }
        SDL_RenderCopyExF(m_renderer, sdlTexture, &src, &dst, 0.0, nullptr,
                          static_cast<SDL_RendererFlip>(flip));
        return;
    }
    if (drawTurnedCopy(texture, corners, blend)) {
        return;
    }
    // Here the colour travels with the vertices. A tint left on the texture by an earlier upright
    // draw would multiply with it, so it is reset to white.
    SDL_SetTextureColorMod(sdlTexture, 255, 255, 255);
    SDL_SetTextureAlphaMod(sdlTexture, 255);
    const SDL_Vertex vertices[4] = {toSdl(corners[0]), toSdl(corners[1]), toSdl(corners[2]),
                                    toSdl(corners[3])};
    m_stats.triangles += 2;
    SDL_RenderGeometry(m_renderer, sdlTexture, vertices, 4, QUAD_INDICES, 6);
}

void SdlRenderDevice::fillQuad(const DeviceVertex (&corners)[4], BlendMode blend) {
    ++m_stats.quads;
    const Color4B& color = corners[0].color;
    if (isScreenAligned(corners)) {
        // An opaque fill blends to the same pixels as a plain fill, which is far cheaper.
        const bool opaque = blend == BlendMode::Alpha && color.a == 255;
        // The shortcut holds for alpha blending alone: an additive fill with alpha 255 must still
        // add to what lies beneath.
        SDL_SetRenderDrawBlendMode(m_renderer, opaque ? SDL_BLENDMODE_NONE : toSdl(blend));
        SDL_SetRenderDrawColor(m_renderer, color.r, color.g, color.b, color.a);
        const SDL_FRect rect{
            std::min(corners[0].x, corners[1].x), std::min(corners[0].y, corners[3].y),
            std::fabs(corners[1].x - corners[0].x), std::fabs(corners[3].y - corners[0].y)};
        SDL_RenderFillRectF(m_renderer, &rect);
        return;
    }
    SDL_Vertex vertices[4];
    for (int i = 0; i < 4; ++i) {
        vertices[i] = toSdl(corners[i]);
        // Corner 0 colours the whole quad, so a turned fill looks the same as the rectangle path
        // above would paint it.
        vertices[i].color = SDL_Color{color.r, color.g, color.b, color.a};
    }
    m_stats.triangles += 2;
    // Untextured geometry always blends in SDL; a copy (None) is only offered for rectangles.
    SDL_RenderGeometry(m_renderer, nullptr, vertices, 4, QUAD_INDICES, 6);
}

void SdlRenderDevice::drawTriangles(const DeviceVertex* vertices, std::size_t count, BlendMode) {
    // Fewer than three vertices make no triangle, and the statistics stay as they were.
    if (count < 3) {
        return;
    }
    std::vector<SDL_Vertex> sdlVertices;
    sdlVertices.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        sdlVertices.push_back(toSdl(vertices[i]));
    }
    m_stats.triangles += count / 3;
    // Without an index list SDL takes the vertices three at a time, so shared corners have to be
    // repeated: a square needs 6.
    SDL_RenderGeometry(m_renderer, nullptr, sdlVertices.data(), static_cast<int>(count), nullptr,
                       0);
}

void SdlRenderDevice::setClipRect(const std::optional<PixelRect>& clip) {
    if (!clip) {
        SDL_RenderSetClipRect(m_renderer, nullptr);
        return;
    }
    const SDL_Rect rect{clip->x, clip->y, clip->width, clip->height};
    SDL_RenderSetClipRect(m_renderer, &rect);
}

void SdlRenderDevice::endFrame() {
    if (m_keepLastFrame) {
        // Has to come before SDL_RenderPresent, after which the back buffer's contents are
        // undefined. A failed read empties m_lastFrame instead of leaving an older frame in it.
        m_lastFrame = readRenderer(nullptr);
    }
    if (m_present) {
        SDL_RenderPresent(m_renderer);
    } else {
        // SDL may still hold queued draws; flushing carries them out, so the surface's memory has
        // the finished frame.
        SDL_RenderFlush(m_renderer);
    }
    collectUnusedUploads();
}

void SdlRenderDevice::collectUnusedUploads() {
    // Sweeping every 60th frame spreads the cost, so entries outlive their limit a little. An
    // upload last used in frame 10 is 290 frames old at frame 300 and stays, then goes at frame
    // 360.
    if (m_frame % 60 != 0) {
        return;
    }
    for (auto it = m_uploads.begin(); it != m_uploads.end();) {
        // Stamps are copied from m_frame and never run ahead of it, so the unsigned difference
        // cannot wrap.
        if (m_frame - it->second.lastUsedFrame > UNUSED_UPLOAD_FRAMES) {
            SDL_DestroyTexture(it->second.texture);
            it = m_uploads.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = m_turned.begin(); it != m_turned.end();) {
        // Shapes asked for once (a turning picture) go soon; copies after a few seconds.
        const std::uint64_t keep = it->second.texture ? UNUSED_UPLOAD_FRAMES : 2;
        // A shape without a copy last used in frame 57 is 3 frames old at frame 60 and goes; one
        // used in frame 58 stays until the next sweep.
        if (m_frame - it->second.lastUsedFrame > keep) {
            if (it->second.texture) {
                SDL_DestroyTexture(it->second.texture);
            }
            it = m_turned.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = m_scaled.begin(); it != m_scaled.end();) {
        // Sizes still waiting for a copy are kept as long as finished copies here.
        if (m_frame - it->second.lastUsedFrame > UNUSED_UPLOAD_FRAMES) {
            if (it->second.texture) {
                SDL_DestroyTexture(it->second.texture);
            }
            it = m_scaled.erase(it);
        } else {
            ++it;
        }
    }
}

std::optional<Image> SdlRenderDevice::readRenderer(std::string* error) {
    const Size size = getOutputSizeInPixels();
    Image image;
    image.width = static_cast<int>(size.width);
    image.height = static_cast<int>(size.height);
    if (image.empty()) {
        if (error) {
            *error = "the renderer has no pixels to read";
        }
        return std::nullopt;
    }
    // Widening the first factor makes the whole product size_t, so large frames do not overflow
    // int.
    image.rgba.resize(static_cast<std::size_t>(image.width) * image.height * 4);
    // The clip is not put back, so a caller that reads in the middle of a frame must set its own
    // again before drawing on.
    SDL_RenderSetClipRect(m_renderer, nullptr);
    if (SDL_RenderReadPixels(m_renderer, nullptr, SDL_PIXELFORMAT_RGBA32, image.rgba.data(),
                             image.width * 4) != 0) {
        if (error) {
            *error = std::string("cannot read the frame's pixels: ") + SDL_GetError();
        }
        return std::nullopt;
    }
    return image;
}

// With m_keepLastFrame set, this returns the frame saved by the last endFrame, even while a new
// one is being drawn. Otherwise it reads whatever the renderer holds now.
std::optional<Image> SdlRenderDevice::readPixels(std::string* error) {
    if (m_keepLastFrame) {
        if (!m_lastFrame) {
            if (error) {
                *error = "no frame has been drawn yet";
            }
            return std::nullopt;
        }
        return m_lastFrame;
    }
    return readRenderer(error);
}

}  // namespace engine
