#!/usr/bin/env bash
# Builds the Debian package with scripts/package, unpacks it into a scratch
# root and checks that the programs, the desktop entry, the icon and the
# manual pages are there, that the programs carry no debug information, that
# desktop-file-validate accepts the entries, that the package suggests
# XScreenSaver, and that it depends on the runtime libraries its programs
# link: every shared library a program needs names its package in Depends,
# among them SDL2, libpng, cairo and Pango.  The tools carry the C++ runtime
# inside them (static libstdc++ and libgcc), so they must need neither of its
# libraries; the desktop program links it as usual, so the package still
# depends on it.
set -euo pipefail
cd "$(dirname "$0")/../.."
# shellcheck source=../../scripts/deps.sh
. scripts/deps.sh
orbiline_need dpkg-dev desktop-file-utils
build=${1:-build/package}
# The one documented way to build the package.
deb=$(scripts/package "$build" | tail -n 1)
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg -x "$deb" "$root"

fail=0
for f in usr/bin/orbiline usr/bin/orbiline-replay usr/bin/orbiline-print \
         usr/share/applications/orbiline.desktop \
         usr/share/applications/screensavers/orbiline-screensaver.desktop \
         usr/share/icons/hicolor/256x256/apps/orbiline.png usr/share/man/man6/orbiline.6.gz \
         usr/share/man/man1/orbiline-print.1.gz; do
  if [ -e "$root/$f" ] || [ -e "$root/${f%.gz}" ]; then echo "ok: $f"; else echo "missing: $f"; fail=1; fi
done
[ -x "$root/usr/bin/orbiline" ] || { echo "not executable: usr/bin/orbiline"; fail=1; }
for f in usr/bin/orbiline usr/bin/orbiline-replay usr/bin/orbiline-print; do
  if readelf -S "$root/$f" | grep -q '\.debug_'; then echo "debug information in $f"; fail=1; fi
done
desktop-file-validate "$root/usr/share/applications/orbiline.desktop" && echo "ok: desktop entry valid" || fail=1
# The screen saver's entry: valid, hidden from menus, and the show on the root window.
saver="$root/usr/share/applications/screensavers/orbiline-screensaver.desktop"
if desktop-file-validate "$saver" >/dev/null && grep -qx "Exec=orbiline --root" "$saver" &&
  grep -qx "NoDisplay=true" "$saver" && grep -qx "Categories=Screensaver;" "$saver"; then
  echo "ok: screen saver entry"
else
  echo "the screen saver entry is not right: $(cat "$saver")"
  fail=1
fi
suggests=$(dpkg-deb -f "$deb" Suggests)
case "$suggests" in *xscreensaver*) echo "ok: suggests $suggests" ;; *) echo "does not suggest xscreensaver"; fail=1 ;; esac
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
needed() { readelf -d "$1" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'; }
for program in "$root"/usr/bin/*; do
  name=${program#"$root"/}
  for soname in $(needed "$program"); do
    package=$(dpkg -S "*/$multiarch/$soname" 2>/dev/null | head -n 1 | cut -d: -f1)
    if [ -z "$package" ]; then echo "$name: no package holds $soname"; fail=1; continue; fi
    case ", $depends" in
      *", $package "* | *", $package,"* | *", $package" | *"| $package "*) echo "ok: $name needs $soname ($package)" ;;
      *) echo "$name needs $soname, but the package does not depend on $package"; fail=1 ;;
    esac
  done
done
for tool in usr/bin/orbiline-replay usr/bin/orbiline-print; do
  for soname in $(needed "$root/$tool"); do
    case "$soname" in
      libstdc++.so.* | libgcc_s.so.*) echo "$tool links $soname: the C++ runtime should be inside it"; fail=1 ;;
    esac
  done
done
for lib in libsdl2 libpng libcairo2 libpangocairo; do
  case "$depends" in *"$lib"*) ;; *) echo "missing dependency on $lib"; fail=1 ;; esac
done
exit $fail
