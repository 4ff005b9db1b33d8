/*
 * Finds out whether OpenGL is missing, drawn by the processor or drawn by hardware, without
 * starting video in the calling process. probeOpenGl forks a child, which opens a hidden window,
 * makes a context and writes the renderer string to a pipe. The parent gathers that text until the
 * pipe ends or the time is up, then kills and reaps the child and matches the text against known
 * software names.
 */
#include "hosts/desktop/sdl_gl_probe.h"

#include <SDL.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

namespace orbiline::desktop {

namespace {

// Kept in lower case, because the renderer string is lowered before the search: "Mesa LLVMpipe"
// becomes "mesa llvmpipe" and matches the first entry.
constexpr std::array<std::string_view, 7> kSoftwareRasterisers = {"llvmpipe",
                                                                  "softpipe",
                                                                  "swrast",
                                                                  "software rasterizer",
                                                                  "software renderer",
                                                                  "microsoft basic render",
                                                                  "gdi generic"};

constexpr unsigned kGlRenderer = 0x1F01;  // GL_RENDERER

// In the child: the renderer string of a fresh context, on `out`.  Never
// returns.
[[noreturn]] void reportRenderer(int out) {
  // Whatever the libraries say on the way is not ours to show.
  const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (null >= 0) {
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
  }
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) _exit(1);
  SDL_Window* window = SDL_CreateWindow("", 0, 0, 16, 16, SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL);
  // glGetString needs a current context, and SDL makes a new one current as it creates it.
  if (window == nullptr || SDL_GL_CreateContext(window) == nullptr) _exit(1);
  using GetString = const unsigned char* (*)(unsigned);
  const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const unsigned char* renderer = getString != nullptr ? getString(kGlRenderer) : nullptr;
  if (renderer == nullptr) _exit(1);
  const std::string text(reinterpret_cast<const char*>(renderer));
  // The child leaves at once: no clean-up that a driver could hang in.
  _exit(write(out, text.data(), text.size()) == static_cast<ssize_t>(text.size()) ? 0 : 1);
}

}  // namespace

bool isSoftwareRasteriser(std::string_view renderer) {
  std::string lower(renderer);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return std::any_of(kSoftwareRasterisers.begin(), kSoftwareRasterisers.end(),
                     [&](std::string_view name) { return lower.find(name) != std::string::npos; });
}

OpenGl probeOpenGl(int timeoutMillis) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return OpenGl::None;
  const pid_t child = fork();
  if (child == 0) {
    close(fds[0]);
    reportRenderer(fds[1]);
  }
  // While the parent held a write end, read would never report the end of the pipe, and each probe
  // would last until its deadline.
  close(fds[1]);
  if (child < 0) {
    close(fds[0]);
    return OpenGl::None;
  }
  std::string renderer;
  std::array<char, 256> buffer{};
  const Uint64 deadline = SDL_GetTicks64() + static_cast<Uint64>(timeoutMillis);
  for (;;) {
    const Uint64 now = SDL_GetTicks64();
    // Checked before the subtraction below, which is unsigned and would wrap round once the
    // deadline had passed. The deadline covers all reads together: of 1000 ms, a piece arriving
    // after 300 leaves 700 for the rest.
    if (now >= deadline) break;
    pollfd wait{fds[0], POLLIN, 0};
    if (poll(&wait, 1, static_cast<int>(deadline - now)) <= 0) break;
    const ssize_t n = read(fds[0], buffer.data(), buffer.size());
    if (n <= 0) break;  // the child is done
    renderer.append(buffer.data(), static_cast<std::size_t>(n));
  }
  close(fds[0]);
  kill(child, SIGKILL);  // a child stuck in its driver; harmless once it is gone
  // Comes after the kill, so the wait cannot hang on a stuck driver, and leaves no zombie behind.
  waitpid(child, nullptr, 0);
  if (renderer.empty()) return OpenGl::None;
  return isSoftwareRasteriser(renderer) ? OpenGl::Software : OpenGl::Hardware;
}

}  // namespace orbiline::desktop
