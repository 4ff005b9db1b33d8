/*
 * Scales a 320x200 picture to 4:3 and draws it in a window. Each present call converts the picture
 * to ARGB, places it with pictureArea and has fitTextures remake a texture whose size no longer
 * fits. A hardware renderer then goes through a render target at a whole multiple of the source,
 * while a software one uses SharpScaler, which remembers the last picture and redoes only what
 * differs. If either route can't be set up, the source texture is stretched directly. present
 * needs an open that succeeded.
 */
#include "hosts/sdl_presenter.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace orbiline::desktop {

Size initialWindowSize(int usableWidth, int usableHeight) {
  const int scale =
      std::max(1, std::min(usableWidth * 85 / (100 * 320), usableHeight * 85 / (100 * 240)));
  return {320 * scale, 240 * scale};
}

Rect pictureArea(int outputWidth, int outputHeight) {
  if (outputWidth <= 0 || outputHeight <= 0) return {};
  // Cross-multiplied in 64 bits, so the 4:3 test needs no fraction and can't overflow. 1920x1080
  // gives a picture 1440 wide with 240 pixels of black on each side. The added 1, and the 2
  // further down, round to the nearest pixel.
  if (static_cast<std::int64_t>(outputWidth) * 3 >= static_cast<std::int64_t>(outputHeight) * 4) {
    const int w = static_cast<int>((static_cast<std::int64_t>(outputHeight) * 4 + 1) / 3);
    return {(outputWidth - w) / 2, 0, w, outputHeight};
  }
  const int h = static_cast<int>((static_cast<std::int64_t>(outputWidth) * 3 + 2) / 4);
  return {0, (outputHeight - h) / 2, outputWidth, h};
}

Size sharpScaleSize(Rect area, int maxTextureWidth, int maxTextureHeight) {
  // Rounded up: an area of 1440x1080 gives 5 across and 6 down, so 1600x1200. A small texture
  // limit can bring a factor down to 0, hence the floor of 1 at the end.
  int sx = (area.w + kScreenWidth - 1) / kScreenWidth;
  int sy = (area.h + kScreenHeight - 1) / kScreenHeight;
  if (maxTextureWidth > 0) sx = std::min(sx, maxTextureWidth / kScreenWidth);
  if (maxTextureHeight > 0) sy = std::min(sy, maxTextureHeight / kScreenHeight);
  return {kScreenWidth * std::max(1, sx), kScreenHeight * std::max(1, sy)};
}

namespace {

// a and b mixed, b with weight/256, channel by channel; opaque.
std::uint32_t mix(std::uint32_t a, std::uint32_t b, std::uint32_t weight) {
  const std::uint32_t keep = 256 - weight;
  // Red and blue share one multiplication, as the eight bits between them take up blue's product:
  // 255 * 256 still fits in 16 bits. That holds only while weight is at most 256; beyond it, keep
  // would wrap around.
  const std::uint32_t redBlue = ((a & 0xff00ffu) * keep + (b & 0xff00ffu) * weight) >> 8;
  const std::uint32_t green = ((a & 0x00ff00u) * keep + (b & 0x00ff00u) * weight) >> 8;
  return 0xff000000u | (redBlue & 0xff00ffu) | (green & 0x00ff00u);
}

}  // namespace

std::vector<SharpScaler::Tap> SharpScaler::taps(int intermediate, int output, int sourceSize) {
  const int factor = std::max(1, intermediate / sourceSize);
  std::vector<Tap> result(static_cast<std::size_t>(std::max(0, output)));
  for (int i = 0; i < output; ++i) {
    // The output pixel's centre in intermediate pixels, as a linear stretch
    // samples it.
    double u = (i + 0.5) * intermediate / output - 0.5;
    u = std::clamp(u, 0.0, static_cast<double>(intermediate - 1));
    const int u0 = static_cast<int>(u);
    const int u1 = std::min(u0 + 1, intermediate - 1);
    Tap& tap = result[static_cast<std::size_t>(i)];
    // Dividing by factor leads back to source pixels. From 1600 to 1440 with a factor of 5, output
    // pixel 4 lands at 4.5, between intermediate pixels 4 and 5, so it mixes source pixels 0 and 1
    // with weight 128.
    tap.first = std::min(u0 / factor, sourceSize - 1);
    tap.second = std::min(u1 / factor, sourceSize - 1);
    tap.weight =
        tap.first == tap.second ? 0 : static_cast<std::uint32_t>(std::lround((u - u0) * 256));
  }
  return result;
}

void SharpScaler::resize(Size intermediate, Size output) {
  output_ = output;
  columns_ = taps(intermediate.w, output.w, kScreenWidth);
  rows_ = taps(intermediate.h, output.h, kScreenHeight);
  stretchedRows_.assign(static_cast<std::size_t>(kScreenHeight) * columns_.size(), 0);
  pixels_.assign(columns_.size() * rows_.size(), 0);
  lastSource_.assign(static_cast<std::size_t>(kScreenWidth) * kScreenHeight, 0);
  // Makes the next scale() redo every row and report the full height, which a newly made texture
  // needs, since it holds no picture yet.
  fresh_ = true;
}

std::pair<int, int> SharpScaler::scale(const std::uint32_t* source) {
  const std::size_t width = columns_.size();
  std::array<bool, kScreenHeight> changed{};
  for (int y = 0; y < kScreenHeight; ++y) {
    const std::uint32_t* in = source + y * kScreenWidth;
    std::uint32_t* last = &lastSource_[static_cast<std::size_t>(y) * kScreenWidth];
    // A row skipped here keeps its stretched version from an earlier call, which the second pass
    // may still need beside a changed neighbour.
    if (!fresh_ && std::equal(in, in + kScreenWidth, last)) continue;
    changed[static_cast<std::size_t>(y)] = true;
    std::copy(in, in + kScreenWidth, last);
    std::uint32_t* row = &stretchedRows_[static_cast<std::size_t>(y) * width];
    for (std::size_t i = 0; i < width; ++i) {
      const Tap& tap = columns_[i];
      const std::uint32_t a = in[tap.first];
      const std::uint32_t b = in[tap.second];
      row[i] = a == b ? a : mix(a, b, tap.weight);
    }
  }
  fresh_ = false;

  int first = static_cast<int>(rows_.size());
  int end = 0;
  for (std::size_t j = 0; j < rows_.size(); ++j) {
    const Tap& tap = rows_[j];
    // An output row is redone if either source row it reads has changed. With 1200 intermediate
    // and 1080 output rows, a change in source row 100 alone gives the band [540, 546).
    if (!changed[static_cast<std::size_t>(tap.first)] &&
        !changed[static_cast<std::size_t>(tap.second)]) {
      continue;
    }
    first = std::min(first, static_cast<int>(j));
    end = static_cast<int>(j) + 1;
    const std::uint32_t* a = &stretchedRows_[static_cast<std::size_t>(tap.first) * width];
    std::uint32_t* dst = &pixels_[j * width];
    if (tap.weight == 0) {
      std::copy(a, a + width, dst);
      continue;
    }
    const std::uint32_t* b = &stretchedRows_[static_cast<std::size_t>(tap.second) * width];
    for (std::size_t i = 0; i < width; ++i) {
      dst[i] = a[i] == b[i] ? a[i] : mix(a[i], b[i], tap.weight);
    }
  }
  return first < end ? std::pair{first, end} : std::pair{0, 0};
}
bool Presenter::open(SDL_Window* window) {
  renderer_ = SDL_CreateRenderer(window, -1, 0);
  if (renderer_ != nullptr) {
    source_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                kScreenWidth, kScreenHeight);
  }
  if (source_ == nullptr) {
    close();
    return false;
  }
  SDL_SetTextureScaleMode(source_, SDL_ScaleModeNearest);
  SDL_SetTextureBlendMode(source_, SDL_BLENDMODE_NONE);
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer_, &info) == 0) {
    maxTextureWidth_ = info.max_texture_width;
    maxTextureHeight_ = info.max_texture_height;
    softwareRenderer_ = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
  }
  return true;
}

void Presenter::close() {
  // Textures go before the renderer, because destroying an SDL renderer frees its textures too.
  // Clearing the pointers lets the destructor call this again after an explicit close.
  if (scaled_ != nullptr) SDL_DestroyTexture(scaled_);
  if (intermediate_ != nullptr) SDL_DestroyTexture(intermediate_);
  if (source_ != nullptr) SDL_DestroyTexture(source_);
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  scaled_ = nullptr;
  intermediate_ = nullptr;
  source_ = nullptr;
  renderer_ = nullptr;
  intermediateSize_ = {};
}

bool Presenter::fitTextures(Rect area) {
  const Size output{area.w, area.h};
  const Size intermediate = sharpScaleSize(area, maxTextureWidth_, maxTextureHeight_);
  if (softwareRenderer_) {
    if (scaled_ != nullptr && scaler_.output() == output) return true;
    if (scaled_ != nullptr) SDL_DestroyTexture(scaled_);
    scaled_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                output.w, output.h);
    if (scaled_ == nullptr) return false;
    SDL_SetTextureBlendMode(scaled_, SDL_BLENDMODE_NONE);
    scaler_.resize(intermediate, output);
    return true;
  }
  // Compares the multiple, not the area: areas of 1440x1080 and 1600x1200 share one 1600x1200
  // texture, so a small window resize often needs no new one.
  if (intermediate_ != nullptr && intermediate == intermediateSize_) return true;
  if (intermediate_ != nullptr) SDL_DestroyTexture(intermediate_);
  intermediateSize_ = {};
  intermediate_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                    intermediate.w, intermediate.h);
  if (intermediate_ == nullptr) return false;
  SDL_SetTextureBlendMode(intermediate_, SDL_BLENDMODE_NONE);
  SDL_SetTextureScaleMode(intermediate_, SDL_ScaleModeLinear);
  intermediateSize_ = intermediate;
  return true;
}

void Presenter::present(const Picture& picture) {
  const std::array<std::uint32_t, 4> argb = toArgb(picture);
  for (std::size_t i = 0; i < picture.pixels.size(); ++i) argb_[i] = argb[picture.pixels[i] & 3];

  int outputWidth = 0;
  int outputHeight = 0;
  SDL_GetRendererOutputSize(renderer_, &outputWidth, &outputHeight);
  const Rect area = pictureArea(outputWidth, outputHeight);
  const SDL_Rect target{area.x, area.y, area.w, area.h};
  // Repeated for each frame with bars, since SDL doesn't promise to keep the back buffer after
  // SDL_RenderPresent.
  if (area.w < outputWidth || area.h < outputHeight) {
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
  }

  const bool fitted = area.w > 0 && area.h > 0 && fitTextures(area);
  if (fitted && softwareRenderer_) {
    const auto [first, end] = scaler_.scale(argb_.data());
    if (first < end) {
      // Only the band is uploaded; scaled_ keeps the other rows. The copy below still runs each
      // time to fill the new frame.
      const SDL_Rect band{0, first, area.w, end - first};
      SDL_UpdateTexture(scaled_, &band,
                        scaler_.pixels().data() + static_cast<std::size_t>(first) * area.w,
                        area.w * static_cast<int>(sizeof(std::uint32_t)));
    }
    SDL_RenderCopy(renderer_, scaled_, nullptr, &target);
  } else {
    // Nearest-neighbour up to a whole multiple, then filtered the last bit of
    // the way; without render targets, nearest-neighbour all the way.
    SDL_UpdateTexture(source_, nullptr, argb_.data(), kScreenWidth * sizeof(std::uint32_t));
    SDL_Texture* last = source_;
    if (fitted && !softwareRenderer_ && SDL_SetRenderTarget(renderer_, intermediate_) == 0) {
      SDL_RenderCopy(renderer_, source_, nullptr, nullptr);
      // Back to the window before the last copy, which would otherwise draw the intermediate onto
      // itself.
      SDL_SetRenderTarget(renderer_, nullptr);
      last = intermediate_;
    }
    SDL_RenderCopy(renderer_, last, nullptr, &target);
  }
  SDL_RenderPresent(renderer_);
}

}  // namespace orbiline::desktop
