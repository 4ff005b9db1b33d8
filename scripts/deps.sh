# shellcheck shell=bash
# Sourced by the other scripts: makes sure the Debian packages a task needs
# are installed.  As root it installs what is missing; otherwise it prints the
# one apt-get line the user needs and stops.

# Every build configures the tools: orbiline-replay writes PNG pictures and
# reads its state dump through nlohmann-json, and orbiline-print draws with
# cairo and sets its words with Pango.  The desktop program adds SDL, asks X
# itself what SDL does not tell, and draws into Wayland's shared memory
# itself, which SDL 2 cannot.
orbiline_tool_packages="cmake ninja-build g++ pkg-config libpng-dev libcairo2-dev libpango1.0-dev \
nlohmann-json3-dev"
orbiline_build_packages="$orbiline_tool_packages libsdl2-dev libx11-dev libwayland-dev"
# The print tests read PDFs with poppler's tools and a PNG's resolution with
# ImageMagick, and set Hebrew in DejaVu Sans.  The desktop tests' helper
# is a Python script; they count presents with the X server's damage
# reports, run a window manager, look at windows with xprop and xwininfo,
# and run the program under XScreenSaver, found again with pgrep, beside a
# sound server (PulseAudio, its tools to look at its streams and record its
# sink), on Wayland (weston) and with the user's folders (xdg-user-dirs).
# shellcheck disable=SC2034  # read by the scripts that source this file
orbiline_test_packages="$orbiline_build_packages clang clang-format libgtest-dev libgmock-dev \
libbenchmark-dev xvfb xdotool imagemagick poppler-utils fonts-dejavu-core python3 libxdamage1 \
openbox x11-utils xscreensaver procps pulseaudio pulseaudio-utils weston xdg-user-dirs faketime"
# The lint also checks the web host, which only emscripten compiles, and the
# page's script, with ESLint from the web tests' npm packages.
# shellcheck disable=SC2034  # read by scripts/lint
orbiline_lint_packages="$orbiline_build_packages clang-tidy shellcheck emscripten nodejs"

# Each argument is a package or a list of them separated by blanks, so a list
# is passed quoted: orbiline_need "$orbiline_build_packages" clang
orbiline_need() {
  local wanted=() missing=()
  local p
  read -r -a wanted <<<"$*"
  for p in "${wanted[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed"; then
      missing+=("$p")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -eq 0 ]; then
    echo "Installing: ${missing[*]}"
    # Another apt (an unattended upgrade, a second script) may hold the
    # package lock for a while: wait up to ten minutes for it.
    if [ -z "${ORBILINE_APT_UPDATED:-}" ]; then
      DEBIAN_FRONTEND=noninteractive apt-get update -q -o DPkg::Lock::Timeout=600 </dev/null ||
        return 1
      export ORBILINE_APT_UPDATED=1
    fi
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends \
      -o DPkg::Lock::Timeout=600 "${missing[@]}" </dev/null
  else
    echo "Orbiline needs these Debian packages. Install them with:" >&2
    echo "  sudo apt-get install ${missing[*]}" >&2
    exit 1
  fi
}

# The web tests' npm packages (the browser driver, Lighthouse, ESLint) as
# tests/web/package-lock.json names them, installed again when it changes.
# Some builds of nodejs bring their own npm, which Debian's npm would clash
# with.
orbiline_npm_packages() {
  local here
  here=$(cd "$(dirname "${BASH_SOURCE[0]}")/../tests/web" && pwd)
  command -v npm >/dev/null || orbiline_need npm
  local stamp=$here/node_modules/.orbiline-lock locked
  locked=$(sha256sum "$here/package-lock.json" | cut -d' ' -f1)
  if [ "$(cat "$stamp" 2>/dev/null || true)" != "$locked" ]; then
    (cd "$here" && npm ci --no-audit --no-fund)
    echo "$locked" >"$stamp"
  fi
}
