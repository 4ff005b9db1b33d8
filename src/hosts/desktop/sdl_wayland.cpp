/*
 * Draws pictures into memory shared with a Wayland compositor, and separately asks a display
 * whether it has a seat. Opening the presenter binds wl_shm on a private event queue; each present
 * then refits the buffers if the window's size changed, scales the picture into one store, and
 * copies from there the rows that a free buffer lacks. A buffer is busy from its commit until the
 * compositor's release event, which is read at the next present. The seat check runs on a
 * connection of its own, closed before it answers.
 */
#include "hosts/desktop/sdl_wayland.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "hosts/desktop/quiet_stderr.h"

namespace orbiline::desktop {

namespace {

// Rows [first, end) of the picture's area that a buffer has yet to take.
struct Band {
  int first = 0;
  int end = 0;
  bool empty() const { return first >= end; }
  // Keeps one span, gaps included: rows 2 to 5 joined with 10 to 12 give 2 to 12. The extra rows
  // cost a copy but do no harm, since the store holds the whole area.
  void add(int from, int to) {
    if (from >= to) return;
    first = empty() ? from : std::min(first, from);
    end = empty() ? to : std::max(end, to);
  }
};

class WaylandPresenter final : public Presenter {
 public:
  WaylandPresenter(SDL_Window* window, Scale scale) : window_(window), scale_(scale) {}
  // The buffers and wl_shm live on the queue, so they go before it does. The display and surface
  // are SDL's and are left alone.
  ~WaylandPresenter() override {
    dropBuffers();
    if (shm_ != nullptr) wl_shm_destroy(shm_);
    if (queue_ != nullptr) wl_event_queue_destroy(queue_);
  }
  WaylandPresenter(const WaylandPresenter&) = delete;
  WaylandPresenter& operator=(const WaylandPresenter&) = delete;

  // Finds the compositor's shared memory, on an event queue of our own so
  // that nothing of SDL's is dispatched from here, nor ours from SDL.
  bool open() {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window_, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_WAYLAND) {
      return false;
    }
    display_ = info.info.wl.display;
    surface_ = info.info.wl.surface;
    if (display_ == nullptr || surface_ == nullptr) return false;
    queue_ = wl_display_create_queue(display_);
    if (queue_ == nullptr) return false;
    // An object is born on the queue of the one that made it. Asking through a wrapper puts the
    // registry on our queue from the start, and wl_shm, the pool and the buffers after it, while
    // SDL's display keeps its own queue.
    auto* wrapper = static_cast<wl_display*>(wl_proxy_create_wrapper(display_));
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapper), queue_);
    wl_registry* registry = wl_display_get_registry(wrapper);
    wl_proxy_wrapper_destroy(wrapper);
    wl_registry_add_listener(registry, &kRegistryListener, this);
    // The compositor has announced its globals by the time this returns, so shm_ is set if it ever
    // will be. What was bound outlives the registry.
    wl_display_roundtrip_queue(display_, queue_);
    wl_registry_destroy(registry);
    return shm_ != nullptr;
  }

  // False means this picture was not put on the surface: the window has no size, the buffers could
  // not be made, or both are still held.
  bool present(const Picture& picture, Look& look, std::int64_t nowNanos, bool whole) override {
    int w = 0;
    int h = 0;
    SDL_GetWindowSizeInPixels(window_, &w, &h);
    if (w <= 0 || h <= 0) return false;
    if (Size{w, h} != size_) {
      if (!fit(w, h)) return false;
      whole = true;
    }
    // Let go of by the compositor since the last present.
    wl_display_dispatch_queue_pending(display_, queue_);
    const auto free =
        std::find_if(buffers_.begin(), buffers_.end(), [](const Buffer& b) { return !b.busy; });
    // Both still held: this picture is drawn whole next time.
    if (free == buffers_.end()) return false;

    look.show(picture, nowNanos, PixelLayout{}, source_);
    const auto [first, end] =
        scaler_.scale(source_.data(), store_.data(), static_cast<std::size_t>(area_.w));
    // Both buffers note the change though only one is drawn now. If rows 10 to 20 go into one
    // buffer and rows 30 to 40 change next, the other copies 10 to 40 when its turn comes.
    for (Buffer& b : buffers_) {
      if (whole) b.pending.add(0, area_.h);
      b.pending.add(first, end);
    }
    Buffer& b = *free;
    if (b.pending.empty()) return true;  // nothing changed: the surface shows it already
    for (int row = b.pending.first; row < b.pending.end; ++row) {
      // A buffer's rows are as wide as the window, the store's only as wide as the area. With a
      // window 800 wide and the area at (80, 10), row 2 starts at pixel 12 * 800 + 80 = 9680.
      std::memcpy(b.pixels + static_cast<std::size_t>(area_.y + row) * size_.w + area_.x,
                  store_.data() + static_cast<std::size_t>(row) * area_.w,
                  static_cast<std::size_t>(area_.w) * sizeof(std::uint32_t));
    }
    b.pending = {};
    wl_surface_attach(surface_, b.buffer, 0, 0);
    if (whole) {
      wl_surface_damage(surface_, 0, 0, size_.w, size_.h);
    } else {
      // Damage is counted against what the surface shows, not what this buffer held, so rows
      // copied only to catch up are left out.
      wl_surface_damage(surface_, area_.x, area_.y + first, area_.w, end - first);
    }
    wl_surface_commit(surface_);
    // From here the compositor may read the pixels, so they must not be written until released()
    // clears this.
    b.busy = true;
    // The requests wait in the client's own buffer until flushed; this sends them without waiting
    // for an answer.
    wl_display_flush(display_);
    return true;
  }

 private:
  struct Buffer {
    wl_buffer* buffer = nullptr;
    std::uint32_t* pixels = nullptr;
    bool busy = false;
    Band pending;  // rows of the area it has yet to take
  };

  static void global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                     std::uint32_t) {
    auto* self = static_cast<WaylandPresenter*>(data);
    if (self->shm_ == nullptr && std::strcmp(interface, wl_shm_interface.name) == 0) {
      self->shm_ = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
    }
  }
  static void globalRemoved(void*, wl_registry*, std::uint32_t) {}
  static constexpr wl_registry_listener kRegistryListener = {global, globalRemoved};

  // The listener holds a pointer into buffers_, which stays good because the array is a member and
  // the presenter cannot be copied.
  static void released(void* data, wl_buffer*) { static_cast<Buffer*>(data)->busy = false; }
  static constexpr wl_buffer_listener kBufferListener = {released};

  // Two buffers of the window's size in one shared pool, black all round
  // the picture's place.
  bool fit(int w, int h) {
    dropBuffers();
    const std::size_t stride = static_cast<std::size_t>(w) * sizeof(std::uint32_t);
    const std::size_t one = stride * static_cast<std::size_t>(h);
    // For 800 by 600 a row is 3200 bytes and a buffer 1,920,000, so the pool is 3,840,000 and the
    // second buffer starts halfway.
    bytes_ = one * buffers_.size();
    fd_ = memfd_create("orbiline-frames", MFD_CLOEXEC);
    // A failure here or below leaves what was made so far in the members, for the next
    // dropBuffers() to release.
    if (fd_ < 0 || ftruncate(fd_, static_cast<off_t>(bytes_)) != 0) return false;
    memory_ = mmap(nullptr, bytes_, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, 0);
    if (memory_ == MAP_FAILED) return false;
    pool_ = wl_shm_create_pool(shm_, fd_, static_cast<std::int32_t>(bytes_));
    const std::uint32_t black = PixelLayout{}.pixel({0, 0, 0});
    for (std::size_t i = 0; i < buffers_.size(); ++i) {
      Buffer& b = buffers_[i];
      b.pixels = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(memory_) + i * one);
      std::fill(b.pixels, b.pixels + static_cast<std::size_t>(w) * h, black);
      b.buffer =
          wl_shm_pool_create_buffer(pool_, static_cast<std::int32_t>(i * one), w, h,
                                    static_cast<std::int32_t>(stride), WL_SHM_FORMAT_XRGB8888);
      wl_buffer_add_listener(b.buffer, &kBufferListener, &b);
      b.busy = false;
      // Nothing is pending yet although the picture is missing: present() treats a new fit as
      // whole and adds every row.
      b.pending = {};
    }
    size_ = {w, h};
    area_ = placePicture(scale_, w, h);
    const Size intermediate =
        scale_ == Scale::Integer ? Size{area_.w, area_.h} : sharpScaleSize(area_, 0, 0);
    scaler_.resize(intermediate, {area_.w, area_.h});
    store_.assign(static_cast<std::size_t>(area_.w) * area_.h, black);
    return area_.w > 0 && area_.h > 0;
  }

  // Works from any stage of fit(), since each member has a value that means "not made" and is put
  // back to it. Clearing size_ makes the next present fit again.
  void dropBuffers() {
    for (Buffer& b : buffers_) {
      if (b.buffer != nullptr) wl_buffer_destroy(b.buffer);
      b = {};
    }
    if (pool_ != nullptr) wl_shm_pool_destroy(pool_);
    pool_ = nullptr;
    if (memory_ != MAP_FAILED) munmap(memory_, bytes_);
    memory_ = MAP_FAILED;
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    size_ = {};
  }

  SDL_Window* window_;
  Scale scale_;
  wl_display* display_ = nullptr;
  wl_surface* surface_ = nullptr;
  wl_event_queue* queue_ = nullptr;
  wl_shm* shm_ = nullptr;
  int fd_ = -1;
  void* memory_ = MAP_FAILED;
  std::size_t bytes_ = 0;
  wl_shm_pool* pool_ = nullptr;
  std::array<Buffer, 2> buffers_;
  Size size_;
  Rect area_;
  SharpScaler scaler_;
  std::vector<std::uint32_t> source_ = std::vector<std::uint32_t>(kScreenWidth * kScreenHeight);
  std::vector<std::uint32_t> store_;  // the picture's area as scaled, row by row
};

void noteSeat(void* data, wl_registry*, std::uint32_t, const char* interface, std::uint32_t) {
  if (std::strcmp(interface, wl_seat_interface.name) == 0) *static_cast<bool*>(data) = true;
}
void ignoreRemoval(void*, wl_registry*, std::uint32_t) {}
constexpr wl_registry_listener kSeatListener = {noteSeat, ignoreRemoval};

}  // namespace

bool seatlessWaylandDisplay() {
  // SDL takes X11 while DISPLAY names a display, unless told otherwise.
  const char* x = std::getenv("DISPLAY");
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  // Only the start of the list counts: "wayland,x11" passes, "x11,wayland" does not. A variable
  // set but empty does not pass either, whatever DISPLAY says.
  const bool wayland =
      driver != nullptr ? std::strncmp(driver, "wayland", 7) == 0 : x == nullptr || *x == '\0';
  // No Wayland display to be had: nothing to ask.
  const char* named = std::getenv("WAYLAND_DISPLAY");
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  // Either one is enough to try: WAYLAND_DISPLAY may be a full path, and without it the library
  // looks for its default name in the runtime directory.
  const bool nowhere =
      (named == nullptr || *named == '\0') && (runtime == nullptr || *runtime == '\0');
  if (!wayland || nowhere) return false;
  wl_display* display = nullptr;
  {
    // The library says on stderr why it cannot connect; SDL will say again.
    QuietStderr quiet;
    display = wl_display_connect(nullptr);
  }
  if (display == nullptr) return false;
  bool seat = false;
  wl_registry* registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &kSeatListener, &seat);
  // The seat, if there is one, has been announced once this returns. A failed round trip proves
  // nothing, so it does not count as seatless.
  const bool answered = wl_display_roundtrip(display) >= 0;
  wl_registry_destroy(registry);
  wl_display_disconnect(display);
  return answered && !seat;
}

std::unique_ptr<Presenter> makeWaylandPresenter(SDL_Window* window, Scale scale) {
  auto presenter = std::make_unique<WaylandPresenter>(window, scale);
  // A presenter that opened only in part is destroyed here, and its destructor releases just what
  // was made.
  if (!presenter->open()) return nullptr;
  return presenter;
}

}  // namespace orbiline::desktop
