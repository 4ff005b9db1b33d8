#pragma once

#include <string_view>

namespace orbiline::desktop {

// What OpenGL the display offers.
enum class OpenGl { Hardware, Software, None };

// Whether an OpenGL renderer string names a rasteriser that runs on the
// processor (Mesa's llvmpipe, softpipe and swrast, and their kind elsewhere).
bool isSoftwareRasteriser(std::string_view renderer);

// Asks what OpenGL the display offers.  A child process makes a context and
// reads its renderer string, so this process never loads the GL stack, with
// its threads and tens of megabytes, only to learn that it is not worth using;
// a driver that hangs or crashes costs only the child.  None when no context
// could be made within the time.
OpenGl probeOpenGl(int timeoutMillis);

}  // namespace orbiline::desktop
