#include "hosts/desktop/sdl_frames.h"

#include "hosts/desktop/sdl_x11.h"

namespace orbiline::desktop {

bool DesktopFrames::offer(const Picture& picture, bool blank, std::int64_t now) {
  picture_ = &picture;
  const bool changed = picture.version != shownVersion_ || blank != blank_ || look_.settling();
  blank_ = blank;
  if (!changed && !dirty_ && !pending_) return false;
  // Faster than the display refreshes, a picture waits for the next refresh
  // and is then shown as it stands: the pace changes virtual time, not the
  // number of presents.
  if (!gate_.open(now)) {
    pending_ = true;
    return true;
  }
  present(now);
  return true;
}

void DesktopFrames::presentDue(std::int64_t now) {
  if (pending_ && picture_ != nullptr && gate_.open(now)) present(now);
}

void DesktopFrames::redrawIfLost(std::int64_t now) {
  if (picture_ != nullptr && (dirty_ || pending_)) present(now);
}

void DesktopFrames::present(std::int64_t now) {
  pending_ = false;
  gate_.presented(now);
  if (!window_.sizeWithinCap()) {
    dirty_ = true;
    return;
  }
  const bool shown = window_.presenter().present(blank_ ? black_ : *picture_, look_, now, dirty_);
  if (window_.foreign() && foreignWindowGone(nullptr)) windowGone_ = true;
  shownVersion_ = picture_->version;
  // A window that could not be drawn in (too small, or being remade) is
  // drawn whole once it can be.
  dirty_ = !shown;
}

}  // namespace orbiline::desktop
