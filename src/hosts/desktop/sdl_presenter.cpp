/*
 * Puts the program's 320x200 picture on the window at the 4:3 shape or at whole multiples of its
 * pixels. Free functions work out the sizes and the picture's place; SharpScaler enlarges by hand
 * and reports which rows and columns changed. Two presenters use them: one writes into the
 * window's surface, the other draws through an SDL renderer and falls back on SharpScaler when
 * that renderer is software. In both, a present has the Look fill a 320x200 buffer, scales it and
 * shows the result, and sizes are worked out anew when the output changes. The scaler repaints
 * just what differs from its last call, so its output buffer must survive between calls.
 */
#include "hosts/desktop/sdl_presenter.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>

#include "hosts/desktop/sdl_x11.h"

namespace orbiline::desktop {

// The largest whole multiple of 320x240 within 85% of the usable area, and at least one. For
// 1920x1080 the width allows 5 and the height 3, so the window is 960x720.
Size initialWindowSize(int usableWidth, int usableHeight) {
  const int scale =
      std::max(1, std::min(usableWidth * 85 / (100 * 320), usableHeight * 85 / (100 * 240)));
  return {320 * scale, 240 * scale};
}

// Twice the desktop's longer side but no less than 2048, then cut to the texture limit; a limit of
// 0 means none is known. A 1920x1080 desktop gives 3840.
int largestWindowSide(int desktopWidth, int desktopHeight, int maxTexture) {
  const int side = std::max({2 * desktopWidth, 2 * desktopHeight, 2048});
  return maxTexture > 0 ? std::min(side, maxTexture) : side;
}

// The largest 4:3 rectangle, centred. 1920x1080 is too wide, so the height is kept and the picture
// is 1440 wide at x 240; 800x1000 is too tall and gives 800x600 at y 200. The + 1 and + 2 round to
// the nearest pixel, and the 64-bit products cannot overflow.
Rect pictureArea(int outputWidth, int outputHeight) {
  if (outputWidth <= 0 || outputHeight <= 0) return {};
  if (static_cast<std::int64_t>(outputWidth) * 3 >= static_cast<std::int64_t>(outputHeight) * 4) {
    const int w = static_cast<int>((static_cast<std::int64_t>(outputHeight) * 4 + 1) / 3);
    return {(outputWidth - w) / 2, 0, w, outputHeight};
  }
  const int h = static_cast<int>((static_cast<std::int64_t>(outputWidth) * 3 + 2) / 4);
  return {0, (outputHeight - h) / 2, outputWidth, h};
}

// Whole multiples rounded up, so that the filtered step afterwards shrinks a little and does not
// blur by enlarging. An area of 1440x1080 gives 5 and 6 times, or 1600x1200. A texture limit can
// lower this: with 1024 both ways it becomes 960x1000. A limit of 0 is ignored.
Size sharpScaleSize(Rect area, int maxTextureWidth, int maxTextureHeight) {
  int sx = (area.w + kScreenWidth - 1) / kScreenWidth;
  int sy = (area.h + kScreenHeight - 1) / kScreenHeight;
  if (maxTextureWidth > 0) sx = std::min(sx, maxTextureWidth / kScreenWidth);
  if (maxTextureHeight > 0) sy = std::min(sy, maxTextureHeight / kScreenHeight);
  return {kScreenWidth * std::max(1, sx), kScreenHeight * std::max(1, sy)};
}

namespace {

// a and b mixed, b with weight/256, each of the four 8-bit channels alone.
std::uint32_t mix(std::uint32_t a, std::uint32_t b, std::uint32_t weight) {
  // Two channels are worked at once, each in a 16-bit lane. The weights add up to 256, so a lane
  // reaches at most 255 * 256 = 65280 and cannot carry into its neighbour.
  const std::uint32_t keep = 256 - weight;
  const std::uint32_t even = ((a & 0x00ff00ffu) * keep + (b & 0x00ff00ffu) * weight) >> 8;
  // These two channels are shifted down before the multiplication, and the product leaves them in
  // their own high bytes, so no shift follows. The masks drop the fractions.
  const std::uint32_t odd = ((a >> 8) & 0x00ff00ffu) * keep + ((b >> 8) & 0x00ff00ffu) * weight;
  return (even & 0x00ff00ffu) | (odd & 0xff00ff00u);
}

}  // namespace

Rect integerArea(int outputWidth, int outputHeight) {
  // Smaller than the picture itself (a screen saver's preview), no whole
  // multiple fits at all.
  if (outputWidth < kScreenWidth || outputHeight < kScreenHeight) {
    return pictureArea(outputWidth, outputHeight);
  }
  // Every pair of multiples that fits is tried. In 1920x1080 these go up to 6 across and 5 down; 4
  // by 5 is 4% off the 4:3 shape and wins, giving 1280x1000 at (320, 40).
  const int most = std::max(1, outputWidth / kScreenWidth);
  const int tallest = std::max(1, outputHeight / kScreenHeight);
  // How far the picture's shape is from 4:3, as a fraction.
  const auto offShape = [](int sx, int sy) {
    return std::abs(static_cast<double>(kScreenWidth * sx) * 3 / (kScreenHeight * sy * 4) - 1);
  };
  // Within 5% size counts for more than shape: 6 by 7, about 3% off, beats an exact 5 by 6 where
  // both fit.
  constexpr double kClose = 0.05;
  int bestX = 1;
  int bestY = 1;
  for (int sx = 1; sx <= most; ++sx) {
    for (int sy = 1; sy <= tallest; ++sy) {
      const double off = offShape(sx, sy);
      const double bestOff = offShape(bestX, bestY);
      const bool close = off <= kClose;
      const bool bestClose = bestOff <= kClose;
      const bool larger = sx * sy > bestX * bestY;
      // Close enough beats not; among the close, the largest; among the rest,
      // the nearest in shape, then the largest.
      const bool better = close != bestClose ? close
                          : close            ? larger
                                  : off < bestOff - 1e-9 || (off < bestOff + 1e-9 && larger);
      // The 1e-9 in the test makes equal shapes tie despite rounding, so that size decides. In
      // 640x480 nothing is close, and 2 by 2 replaces 1 by 1, which has the same shape.
      if (better) {
        bestX = sx;
        bestY = sy;
      }
    }
  }
  const int w = kScreenWidth * bestX;
  const int h = kScreenHeight * bestY;
  return {(outputWidth - w) / 2, (outputHeight - h) / 2, w, h};
}

Rect placePicture(Scale scale, int outputWidth, int outputHeight) {
  if (outputWidth <= 0 || outputHeight <= 0) return {};
  return scale == Scale::Integer ? integerArea(outputWidth, outputHeight)
                                 : pictureArea(outputWidth, outputHeight);
}

// For each output pixel, the two source pixels it reads and the second one's share in 256ths. With
// 320 source pixels, 1600 intermediate and 1440 output, each source pixel is 5 wide: output pixel
// 0 lies wholly in source pixel 0, while pixel 4 samples at 4.5 and mixes source pixels 0 and 1
// half and half.
std::vector<SharpScaler::Tap> SharpScaler::taps(int intermediate, int output, int sourceSize) {
  const int factor = std::max(1, intermediate / sourceSize);
  std::vector<Tap> result(static_cast<std::size_t>(std::max(0, output)));
  for (int i = 0; i < output; ++i) {
    // The output pixel's centre in intermediate pixels, as a linear stretch
    // samples it.
    double u = (i + 0.5) * intermediate / output - 0.5;
    // When the output is larger than the intermediate, the first and last centres fall outside it;
    // without the clamp the indices would too.
    u = std::clamp(u, 0.0, static_cast<double>(intermediate - 1));
    const int u0 = static_cast<int>(u);
    const int u1 = std::min(u0 + 1, intermediate - 1);
    Tap& tap = result[static_cast<std::size_t>(i)];
    tap.first = std::min(u0 / factor, sourceSize - 1);
    tap.second = std::min(u1 / factor, sourceSize - 1);
    tap.weight =
        tap.first == tap.second ? 0 : static_cast<std::uint32_t>(std::lround((u - u0) * 256));
  }
  return result;
}

// Has to run before the first scale and whenever either size changes. The zeroed copy of the last
// source could match a real picture, so fresh_ is what forces the next scale to write everything.
void SharpScaler::resize(Size intermediate, Size output) {
  output_ = output;
  columns_ = taps(intermediate.w, output.w, kScreenWidth);
  rows_ = taps(intermediate.h, output.h, kScreenHeight);
  stretchedRows_.assign(static_cast<std::size_t>(kScreenHeight) * columns_.size(), 0);
  lastSource_.assign(static_cast<std::size_t>(kScreenWidth) * kScreenHeight, 0);
  fresh_ = true;
}

// Scales in two passes: changed source rows are stretched to the output width and kept, then
// output rows are mixed from the kept rows. Returns the range of output rows touched, the end
// excluded, or {0, 0} for none. The pitch counts pixels, and rows not written must still hold the
// previous result in `out`.
std::pair<int, int> SharpScaler::scale(const std::uint32_t* source, std::uint32_t* out,
                                       std::size_t pitch) {
  const std::size_t width = columns_.size();
  std::array<bool, kScreenHeight> changed{};
  // The source columns that changed, over all rows.
  int left = fresh_ ? 0 : kScreenWidth;
  // The range starts inverted, so the first changed row sets both ends; `right` is one past the
  // last changed column.
  int right = fresh_ ? kScreenWidth : 0;
  for (int y = 0; y < kScreenHeight; ++y) {
    const std::uint32_t* in = source + y * kScreenWidth;
    std::uint32_t* last = &lastSource_[static_cast<std::size_t>(y) * kScreenWidth];
    const auto differs = std::mismatch(in, in + kScreenWidth, last);
    if (!fresh_ && differs.first == in + kScreenWidth) continue;
    if (!fresh_) {
      left = std::min(left, static_cast<int>(differs.first - in));
      // The search from the right finds the last difference. If pixels 10 and 14 differ, left
      // becomes 10 and right 15. Both searches need the old row, so it is overwritten after them.
      const auto back = std::mismatch(std::make_reverse_iterator(in + kScreenWidth),
                                      std::make_reverse_iterator(in),
                                      std::make_reverse_iterator(last + kScreenWidth));
      right = std::max(right, static_cast<int>(back.first.base() - in));
    }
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
    // An output row depends on two source rows at most; if neither changed, what `out` holds is
    // still right.
    if (!changed[static_cast<std::size_t>(tap.first)] &&
        !changed[static_cast<std::size_t>(tap.second)]) {
      continue;
    }
    // One range spans all changes, so rows between two distant changes are reported too, though
    // they are not rewritten.
    first = std::min(first, static_cast<int>(j));
    end = static_cast<int>(j) + 1;
    const std::uint32_t* a = &stretchedRows_[static_cast<std::size_t>(tap.first) * width];
    std::uint32_t* dst = out + j * pitch;
    if (tap.weight == 0) {
      std::copy(a, a + width, dst);
      continue;
    }
    const std::uint32_t* b = &stretchedRows_[static_cast<std::size_t>(tap.second) * width];
    for (std::size_t i = 0; i < width; ++i) {
      dst[i] = a[i] == b[i] ? a[i] : mix(a[i], b[i], tap.weight);
    }
  }
  // The output columns that read any changed source column.
  changedColumns_ = {0, 0};
  if (first < end && left < right) {
    // The taps rise from left to right, so the first match on each side bounds the range. With
    // 1600 intermediate and 1440 output pixels, source columns 10 to 14 give output columns 45 to
    // 67.
    const auto from = std::find_if(columns_.begin(), columns_.end(),
                                   [&](const Tap& t) { return t.second >= left; });
    const auto to =
        std::find_if(from, columns_.end(), [&](const Tap& t) { return t.first >= right; });
    changedColumns_ = {static_cast<int>(from - columns_.begin()),
                       static_cast<int>(to - columns_.begin())};
  }
  return first < end ? std::pair{first, end} : std::pair{0, 0};
}

// Starts the slots anew on the first present or after a long gap, and otherwise keeps their
// origin.
void PresentGate::presented(std::int64_t now) {
  // Presents more than a slot and a half apart have no rhythm to keep.
  if (!started_ || now - last_ > refresh_ + refresh_ / 2) {
    started_ = true;
    // Half a slot back puts this present in the middle of slot 0, so later ones may come nearly
    // half a slot early or late and still fall in their own. With a refresh of 16 and a start at
    // 1000, a present at 1016 or 1023 is in slot 1.
    origin_ = now - refresh_ / 2;
  }
  slot_ = (now - origin_) / refresh_;
  last_ = now;
}

namespace {

// Changes of at most this many bytes go to X by themselves; larger ones,
// through SDL's shared memory.
constexpr int kSmallChange = 128 * 1024;

// Draws into the surface SDL keeps for the window. The window is not owned and has to outlive the
// presenter.
class SurfacePresenter final : public Presenter {
 public:
  SurfacePresenter(SDL_Window* window, Scale scale) : window_(window), scale_(scale) {}

  bool present(const Picture& picture, Look& look, std::int64_t nowNanos, bool whole) override {
    // Asked for at each present, because a resize makes SDL replace the surface. The new one may
    // have the old address, hence the comparison of sizes as well.
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (surface == nullptr || surface->w <= 0 || surface->h <= 0) return false;
    // A surface that is new, or may have been made anew, is filled from
    // scratch.
    if (whole || surface != surface_ || Size{surface->w, surface->h} != surfaceSize_) {
      if (!fit(surface)) return false;
      whole = true;
    }
    // In the direct case layout_ is the surface's own channel order, so the scaled pixels need no
    // conversion.
    look.show(picture, nowNanos, layout_, source_);
    std::uint32_t* out = direct_ ? static_cast<std::uint32_t*>(surface->pixels) +
                                       static_cast<std::size_t>(area_.y) * pitch_ + area_.x
                                 : converted_.data();
    const std::size_t pitch = direct_ ? pitch_ : static_cast<std::size_t>(area_.w);
    const auto [first, end] = scaler_.scale(source_.data(), out, pitch);
    // Just the changed rows are converted; converted_ keeps the rest of the picture from earlier
    // frames.
    if (!direct_ && first < end) {
      SDL_ConvertPixels(area_.w, end - first, SDL_PIXELFORMAT_ARGB8888,
                        converted_.data() + static_cast<std::size_t>(first) * area_.w, area_.w * 4,
                        surface->format->format,
                        static_cast<std::uint8_t*>(surface->pixels) +
                            static_cast<std::size_t>(area_.y + first) * surface->pitch +
                            static_cast<std::size_t>(area_.x) * surface->format->BytesPerPixel,
                        surface->pitch);
    }
    // The whole window is sent even when the scaler found no change, since the window may have
    // lost its contents, black bars included.
    if (whole) return SDL_UpdateWindowSurface(window_) == 0;
    if (first >= end) return true;
    const auto [left, right] = scaler_.columns();
    const SDL_Rect changed{area_.x + left, area_.y + first, right - left, end - first};
    // A small change (a cursor's blink, a typed letter) goes to X at once,
    // without SDL's wait for the server's answer.
    if (rectangles_ && direct_ && changed.w * changed.h * 4 <= kSmallChange &&
        rectangles_->send(surface, changed.x, changed.y, changed.w, changed.h)) {
      return true;
    }
    return SDL_UpdateWindowSurfaceRects(window_, &changed, 1) == 0;
  }

 private:
  // A new surface (the first, or after a resize): the picture's place, the
  // scaler's taps, and black all round.
  bool fit(SDL_Surface* surface) {
    surface_ = surface;
    rectangles_ = SurfaceRectangles::of(window_, surface);
    surfaceSize_ = {surface->w, surface->h};
    area_ = placePicture(scale_, surface->w, surface->h);
    if (area_.w <= 0 || area_.h <= 0) return false;
    const SDL_PixelFormat* format = surface->format;
    // Four bytes a pixel, one byte a channel: the scaler writes straight into
    // the surface.  Anything else goes through a picture of our own.
    direct_ = format->BytesPerPixel == 4 && format->Rloss == 0 && format->Gloss == 0 &&
              format->Bloss == 0 && surface->pitch % 4 == 0;
    layout_ = direct_ ? PixelLayout{format->Rshift, format->Gshift, format->Bshift} : PixelLayout{};
    pitch_ = static_cast<std::size_t>(surface->pitch / 4);
    // Sized for the picture alone, without the bars, so its rows are area_.w pixels apart.
    converted_.assign(direct_ ? 0 : static_cast<std::size_t>(area_.w) * area_.h, 0);
    const Size intermediate =
        scale_ == Scale::Integer ? Size{area_.w, area_.h} : sharpScaleSize(area_, 0, 0);
    scaler_.resize(intermediate, {area_.w, area_.h});
    // The scaler writes inside the picture's area alone, so the bars are blackened here. The fill
    // wipes the picture too, which the scaler's resize makes good by repainting all of it.
    SDL_FillRect(surface, nullptr, SDL_MapRGB(format, 0, 0, 0));
    return true;
  }

  SDL_Window* window_;
  Scale scale_;
  SDL_Surface* surface_ = nullptr;
  Size surfaceSize_;
  Rect area_;
  bool direct_ = true;
  PixelLayout layout_;
  std::size_t pitch_ = 0;  // of the surface, in pixels
  SharpScaler scaler_;
  std::vector<std::uint32_t> source_ = std::vector<std::uint32_t>(kScreenWidth * kScreenHeight);
  std::vector<std::uint32_t> converted_;
  std::unique_ptr<SurfaceRectangles> rectangles_;  // null where X takes no rectangles of ours
};

// Nearest-neighbour up to a whole multiple, then filtered the last bit of the
// way by the graphics card; or, with SDL's software renderer, the scaling done
// by hand into a texture of the picture's own size.
class RendererPresenter final : public Presenter {
 public:
  explicit RendererPresenter(Scale scale) : scale_(scale) {}
  // Textures go before the renderer, because SDL frees a renderer's textures along with it. The
  // null checks allow for an open that failed halfway.
  ~RendererPresenter() override {
    if (scaled_ != nullptr) SDL_DestroyTexture(scaled_);
    if (intermediate_ != nullptr) SDL_DestroyTexture(intermediate_);
    if (source_ != nullptr) SDL_DestroyTexture(source_);
    if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  }
  RendererPresenter(const RendererPresenter&) = delete;
  RendererPresenter& operator=(const RendererPresenter&) = delete;

  // Has to succeed before present is called. If the renderer's details cannot be had, the texture
  // limits stay 0, meaning unknown, and the renderer is treated as a hardware one.
  bool open(SDL_Window* window) {
    renderer_ = SDL_CreateRenderer(window, -1, 0);
    if (renderer_ == nullptr) return false;
    source_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                kScreenWidth, kScreenHeight);
    if (source_ == nullptr) return false;
    // Nearest keeps the pixel edges hard while the source is enlarged; the filtering is left to
    // the intermediate texture.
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

  int maxTextureSize() const override { return std::min(maxTextureWidth_, maxTextureHeight_); }

  bool present(const Picture& picture, Look& look, std::int64_t nowNanos, bool whole) override {
    look.show(picture, nowNanos, PixelLayout{}, argb_);
    int outputWidth = 0;
    int outputHeight = 0;
    SDL_GetRendererOutputSize(renderer_, &outputWidth, &outputHeight);
    const Rect area = placePicture(scale_, outputWidth, outputHeight);
    if (area.w <= 0 || area.h <= 0) return false;
    const SDL_Rect target{area.x, area.y, area.w, area.h};
    // The bars are cleared at each present, since SDL does not promise that the back buffer
    // survives the one before.
    if (area.w < outputWidth || area.h < outputHeight) {
      SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
      SDL_RenderClear(renderer_);
    }
    const bool fitted = fitTextures(area);
    if (fitted && softwareRenderer_) {
      const auto [first, end] =
          scaler_.scale(argb_.data(), scaledPixels_.data(), static_cast<std::size_t>(area.w));
      // scaledPixels_ holds the full picture, so a whole upload can restore a lost texture even
      // when nothing changed; otherwise only the changed band is uploaded.
      if (whole || first < end) {
        const int from = whole ? 0 : first;
        const int to = whole ? area.h : end;
        const SDL_Rect band{0, from, area.w, to - from};
        SDL_UpdateTexture(scaled_, &band,
                          scaledPixels_.data() + static_cast<std::size_t>(from) * area.w,
                          area.w * static_cast<int>(sizeof(std::uint32_t)));
      }
      // Drawn even without a change, again because the back buffer may not have kept the last
      // frame.
      SDL_RenderCopy(renderer_, scaled_, nullptr, &target);
    } else {
      // Without render targets, nearest-neighbour all the way.
      SDL_UpdateTexture(source_, nullptr, argb_.data(), kScreenWidth * sizeof(std::uint32_t));
      // With an intermediate texture the source is first enlarged into it with hard edges, and
      // that is then filtered down to the target. Otherwise the source itself is stretched onto
      // the window.
      SDL_Texture* last = source_;
      if (fitted && intermediate_ != nullptr &&
          SDL_SetRenderTarget(renderer_, intermediate_) == 0) {
        SDL_RenderCopy(renderer_, source_, nullptr, nullptr);
        // Drawing must be turned back to the window before the final copy, which would otherwise
        // land in the intermediate texture.
        SDL_SetRenderTarget(renderer_, nullptr);
        last = intermediate_;
      }
      SDL_RenderCopy(renderer_, last, nullptr, &target);
    }
    SDL_RenderPresent(renderer_);
    return true;
  }

 private:
  // Remakes the textures when the size they serve has changed, and keeps them otherwise. False
  // means a texture could not be made; present then draws the source directly, and the next call
  // tries again.
  bool fitTextures(Rect area) {
    const Size output{area.w, area.h};
    if (scale_ == Scale::Integer && !softwareRenderer_) return true;  // the source, nearest
    const Size intermediate = scale_ == Scale::Integer
                                  ? output
                                  : sharpScaleSize(area, maxTextureWidth_, maxTextureHeight_);
    if (softwareRenderer_) {
      if (scaled_ != nullptr && scaler_.output() == output) return true;
      if (scaled_ != nullptr) SDL_DestroyTexture(scaled_);
      scaled_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                  output.w, output.h);
      if (scaled_ == nullptr) return false;
      SDL_SetTextureBlendMode(scaled_, SDL_BLENDMODE_NONE);
      // The new texture has no contents yet; resetting the scaler makes the next scale report
      // every row, so all of it is uploaded.
      scaler_.resize(intermediate, output);
      scaledPixels_.assign(static_cast<std::size_t>(output.w) * output.h, 0);
      return true;
    }
    if (intermediate_ != nullptr && intermediate == intermediateSize_) return true;
    if (intermediate_ != nullptr) SDL_DestroyTexture(intermediate_);
    // Forgotten before the attempt, so that a failure leaves no size recorded for a texture that
    // does not exist.
    intermediateSize_ = {};
    intermediate_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                      intermediate.w, intermediate.h);
    if (intermediate_ == nullptr) return false;
    SDL_SetTextureBlendMode(intermediate_, SDL_BLENDMODE_NONE);
    SDL_SetTextureScaleMode(intermediate_, SDL_ScaleModeLinear);
    intermediateSize_ = intermediate;
    return true;
  }

  Scale scale_;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* source_ = nullptr;        // 320x200, as the adapter holds it
  SDL_Texture* intermediate_ = nullptr;  // integer multiple of the source
  Size intermediateSize_;
  bool softwareRenderer_ = false;
  SDL_Texture* scaled_ = nullptr;  // with the software renderer, the picture scaled by hand
  SharpScaler scaler_;
  std::vector<std::uint32_t> scaledPixels_;
  std::vector<std::uint32_t> argb_ = std::vector<std::uint32_t>(kScreenWidth * kScreenHeight);
  int maxTextureWidth_ = 0;
  int maxTextureHeight_ = 0;
};

}  // namespace

// Null when the window has no surface to give. SDL does not allow a window's surface and a
// renderer on the same window, so a caller has to settle on one of the two.
std::unique_ptr<Presenter> makeSurfacePresenter(SDL_Window* window, Scale scale) {
  if (SDL_GetWindowSurface(window) == nullptr) return nullptr;
  return std::make_unique<SurfacePresenter>(window, scale);
}

// Null when the renderer or its source texture cannot be made; the presenter's destructor then
// releases whatever was created.
std::unique_ptr<Presenter> makeRendererPresenter(SDL_Window* window, Scale scale) {
  auto presenter = std::make_unique<RendererPresenter>(scale);
  if (!presenter->open(window)) return nullptr;
  return presenter;
}

}  // namespace orbiline::desktop
