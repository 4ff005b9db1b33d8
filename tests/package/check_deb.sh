#!/usr/bin/env bash
# Builds the Debian package with scripts/package, lets lintian judge it (no
# error and no warning, pedantic tags included) and appstreamcli its AppStream
# metadata, unpacks it into a scratch root and checks that the programs, the
# desktop entry, the metadata, the icon, the manual pages, the copyright and
# the changelog are there, that the programs are stripped but keep their
# build IDs, that desktop-file-validate accepts the entries, that the package
# suggests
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
orbiline_need dpkg-dev desktop-file-utils lintian appstream
build=${1:-build/package}
# The one documented way to build the package.
deb=$(scripts/package "$build" | tail -n 1)
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg -x "$deb" "$root"

fail=0
# A package a distribution would take: lintian's every error and warning
# fails it (its informational tags are shown, and pass).
if lintian --pedantic --info --fail-on error,warning "$deb"; then
  echo "ok: lintian has no error or warning"
else
  echo "lintian finds errors or warnings (above)"
  fail=1
fi
programs=(usr/games/orbiline usr/games/orbiline-replay usr/games/orbiline-print)
for f in "${programs[@]}" \
         usr/share/applications/orbiline.desktop \
         usr/share/applications/screensavers/orbiline-screensaver.desktop \
         usr/share/metainfo/org.orbiline.Orbiline.metainfo.xml \
         usr/share/icons/hicolor/256x256/apps/orbiline.png usr/share/man/man6/orbiline.6.gz \
         usr/share/man/man1/orbiline-print.1.gz usr/share/man/man1/orbiline-replay.1.gz \
         usr/share/doc/orbiline/copyright usr/share/doc/orbiline/changelog.gz; do
  if [ -e "$root/$f" ]; then echo "ok: $f"; else echo "missing: $f"; fail=1; fi
done
for f in "${programs[@]}"; do
  [ -x "$root/$f" ] || { echo "not executable: $f"; fail=1; }
  if readelf -S "$root/$f" | grep -E '\.debug_|\.symtab' >/dev/null; then echo "not stripped: $f"; fail=1; fi
  readelf -n "$root/$f" | grep 'Build ID' >/dev/null || { echo "no build ID: $f"; fail=1; }
  # Hardened as Debian's own: read-only relocations bound at start, and the
  # C library's checked functions in place of the plain ones.
  readelf -lW "$root/$f" | grep GNU_RELRO >/dev/null || { echo "no read-only relocations: $f"; fail=1; }
  readelf -dW "$root/$f" | grep -E 'BIND_NOW|FLAGS.*NOW' >/dev/null || { echo "not bound at start: $f"; fail=1; }
  readelf --dyn-syms -W "$root/$f" | grep '_chk@' >/dev/null || { echo "no fortified calls: $f"; fail=1; }
done
# Software centres list what its AppStream metadata says.
if appstreamcli validate --no-net --strict "$root/usr/share/metainfo/org.orbiline.Orbiline.metainfo.xml"; then
  echo "ok: AppStream metadata valid"
else
  fail=1
fi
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
for program in "$root"/usr/games/*; do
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
for tool in usr/games/orbiline-replay usr/games/orbiline-print; do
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
