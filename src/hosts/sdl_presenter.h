#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "platform/picture.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

// Putting the 320x200 picture into a window of any size: where it goes, how
// it is scaled so every pixel stays sharp, and the drawing itself.
namespace orbiline::desktop {

struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};

struct Size {
  int w = 0, h = 0;
  friend bool operator==(const Size&, const Size&) = default;
};

// The window starts as the largest multiple of 320x240 that fits in 85% of
// the usable desktop, and never smaller than 320x240.
Size initialWindowSize(int usableWidth, int usableHeight);

// Where the picture goes in an output of the given size: the largest 4:3
// rectangle, centred, the rest left black.
Rect pictureArea(int outputWidth, int outputHeight);

// The intermediate picture for sharp scaling: the smallest whole multiple of
// 320x200 in each direction that covers the picture area, within the
// renderer's largest texture (0: no limit).  Nearest-neighbour up to it keeps
// every pixel the same size; only the last, small step down to the area is
// filtered, which blurs each pixel edge over at most one row or column.
Size sharpScaleSize(Rect area, int maxTextureWidth, int maxTextureHeight);

// Sharp scaling done by hand, for renderers with no graphics card behind
// them, where SDL's own filtered stretch costs more than all the rest of a
// frame.  The result is that of nearest-neighbour up to the intermediate size
// (sharpScaleSize) followed by a linear stretch to the area: each output
// pixel mixes at most two neighbouring source pixels in each direction, and
// only where the intermediate's pixel boundaries fall inside it.
class SharpScaler {
 public:
  // Prepares the taps for an intermediate size and an output size.
  void resize(Size intermediate, Size output);
  Size output() const { return output_; }
  // Scales the 320x200 picture (row by row) into pixels(); returns the band
  // of output rows that changed, [first, end), empty when nothing did.
  // Only source rows that differ from the last call are worked on.
  std::pair<int, int> scale(const std::uint32_t* source);
  // output().h rows of output().w pixels.
  const std::vector<std::uint32_t>& pixels() const { return pixels_; }

 private:
  struct Tap {
    int first = 0;             // source pixel
    int second = 0;            // its neighbour, or the same pixel
    std::uint32_t weight = 0;  // of `second`, 0 to 256
  };
  static std::vector<Tap> taps(int intermediate, int output, int sourceSize);

  Size output_;
  std::vector<Tap> columns_;
  std::vector<Tap> rows_;
  bool fresh_ = true;  // nothing scaled since the last resize
  std::vector<std::uint32_t> lastSource_;
  std::vector<std::uint32_t> stretchedRows_;  // each source row at output width
  std::vector<std::uint32_t> pixels_;
};

// Draws the picture through an SDL renderer: nearest-neighbour up to a
// whole multiple and filtered the last bit of the way, or through the
// SharpScaler where the renderer has no graphics card behind it.
class Presenter {
 public:
  Presenter() = default;
  ~Presenter() { close(); }
  Presenter(const Presenter&) = delete;
  Presenter& operator=(const Presenter&) = delete;

  // Makes the renderer and the picture's texture; false when either fails,
  // with nothing left open.
  bool open(SDL_Window* window);
  void close();
  // Draws the picture, letterboxed in black, and shows it.
  void present(const Picture& picture);

 private:
  bool fitTextures(Rect area);

  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* source_ = nullptr;        // 320x200, as the adapter holds it
  SDL_Texture* intermediate_ = nullptr;  // integer multiple of the source
  Size intermediateSize_;
  // With the software renderer the host scales by hand into `scaled_`.
  bool softwareRenderer_ = false;
  SDL_Texture* scaled_ = nullptr;
  SharpScaler scaler_;
  std::vector<std::uint32_t> argb_ = std::vector<std::uint32_t>(kScreenWidth * kScreenHeight);
  int maxTextureWidth_ = 0;
  int maxTextureHeight_ = 0;
};

}  // namespace orbiline::desktop
