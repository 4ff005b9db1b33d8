/*
 * Names the ways a run can end, and queues typed keys first in, first out.
 */
#include "platform/host.h"

#include <utility>

namespace orbiline {

const char* endReasonName(EndReason reason) {
  switch (reason) {
    case EndReason::Quit:
      return "quit";
    case EndReason::Break:
      return "break";
    case EndReason::Closed:
      return "closed";
    case EndReason::Idle:
      return "idle";
    case EndReason::Limit:
      return "limit";
    case EndReason::NoScreen:
      return "noScreen";
  }
  // Reached only by a value outside the enumerators, each of which returns above.
  return "unknown";
}

bool KeyQueue::push(std::string key) {
  if (keys_.size() >= kCapacity) return false;
  keys_.push_back(std::move(key));
  return true;
}

std::optional<std::string> KeyQueue::pop() {
  if (keys_.empty()) return std::nullopt;
  // Moved out first, because pop_front destroys the element.
  std::string key = std::move(keys_.front());
  keys_.pop_front();
  return key;
}

}  // namespace orbiline
