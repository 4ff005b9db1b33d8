#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "hosts/common/look.h"
#include "hosts/desktop/desktop_options.h"
#include "platform/picture.h"

struct SDL_Window;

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

// The largest side a window may have: twice the larger side of all the
// screens together, but at least 2048, and no more than the largest texture
// the presenter can draw from (0: no limit).  A window larger than that
// shows nothing more, but would cost a buffer of its size: at 32767 x 32767,
// four gigabytes.
int largestWindowSide(int desktopWidth, int desktopHeight, int maxTexture);

// Where the picture goes in an output of the given size: the largest 4:3
// rectangle, centred, the rest left black.
Rect pictureArea(int outputWidth, int outputHeight);

// Where the picture goes with whole-multiple scaling: the largest multiple
// of the pixel in each direction that fits and keeps the picture within 5% of
// 4:3 (5x6 is exact, 4x5 is 4% flat), centred, the rest left black.  Where no
// multiple fits that closely, the one nearest 4:3, and the largest of those;
// in an output smaller than the picture, the sharp area (pictureArea).
Rect integerArea(int outputWidth, int outputHeight);

// The picture's place for a scaling mode.
Rect placePicture(Scale scale, int outputWidth, int outputHeight);

// The intermediate picture for sharp scaling: the smallest whole multiple of
// 320x200 in each direction that covers the picture area, within the
// renderer's largest texture (0: no limit).  Nearest-neighbour up to it keeps
// every pixel the same size; only the last, small step down to the area is
// filtered, which blurs each pixel edge over at most one row or column.
Size sharpScaleSize(Rect area, int maxTextureWidth, int maxTextureHeight);

// Sharp scaling done by hand, for outputs with no graphics card behind them,
// where a filtered stretch by the library costs more than all the rest of a
// frame.  The result is that of nearest-neighbour up to the intermediate size
// (sharpScaleSize) followed by a linear stretch to the output: each output
// pixel mixes at most two neighbouring source pixels in each direction, and
// only where the intermediate's pixel boundaries fall inside it.  With the
// intermediate the output's own size it is plain nearest-neighbour.  Pixels
// are 32 bits of four 8-bit channels in any order.
class SharpScaler {
 public:
  // Prepares the taps for an intermediate size and an output size.
  void resize(Size intermediate, Size output);
  Size output() const { return output_; }
  // Scales the rows of the 320x200 picture that differ from the last call
  // (all of them after a resize) into `out`, output().h rows `pitch` pixels
  // apart; returns the band of output rows written, [first, end), empty when
  // nothing changed.
  std::pair<int, int> scale(const std::uint32_t* source, std::uint32_t* out, std::size_t pitch);
  // The output columns, [first, end), that hold every pixel the last scale
  // changed: all of them after a resize, none when nothing changed.  Only
  // the rectangle of these and the rows scale() returned need showing anew.
  std::pair<int, int> columns() const { return changedColumns_; }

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
  std::pair<int, int> changedColumns_{0, 0};
  std::vector<std::uint32_t> lastSource_;
  std::vector<std::uint32_t> stretchedRows_;  // each source row at output width
};

// At most one present per refresh of the display, whatever the pace: the
// presents fall in slots one refresh long, laid so that frames coming once a
// refresh sit in the middle of theirs; a present after a pause in presenting
// lays the slots afresh.  Times in nanoseconds.
class PresentGate {
 public:
  explicit PresentGate(std::int64_t refresh) : refresh_(refresh) {}
  // Whether a present may happen now.
  bool open(std::int64_t now) const { return !started_ || now >= opensAt(); }
  // When the next present may happen.
  std::int64_t opensAt() const { return origin_ + (slot_ + 1) * refresh_; }
  void presented(std::int64_t now);

 private:
  std::int64_t refresh_;
  bool started_ = false;
  std::int64_t origin_ = 0;
  std::int64_t slot_ = 0;  // of the last present
  std::int64_t last_ = 0;
};

// Draws the picture into the window, letterboxed in black.
class Presenter {
 public:
  virtual ~Presenter() = default;
  // Draws the picture as the look shows it at wall time `nowNanos`;
  // `whole`: the window lost what it showed (it was exposed, resized, or the
  // picture was never drawn), so all of it is shown anew, not just what
  // changed.  False when nothing could be drawn.
  virtual bool present(const Picture& picture, Look& look, std::int64_t nowNanos, bool whole) = 0;
  // The largest texture the presenter can draw from, 0 when unlimited.
  virtual int maxTextureSize() const { return 0; }
};

// Through the window's own surface, which SDL hands to the display server
// directly: no OpenGL, the scaling done by hand, and only the rows that
// changed sent on.  Null when the window has no surface.
std::unique_ptr<Presenter> makeSurfacePresenter(SDL_Window* window, Scale scale);

// Through an SDL renderer, the one the user asked for in SDL_RENDER_DRIVER or
// else a hardware-accelerated one.  Null when none can be made.
std::unique_ptr<Presenter> makeRendererPresenter(SDL_Window* window, Scale scale);

}  // namespace orbiline::desktop
