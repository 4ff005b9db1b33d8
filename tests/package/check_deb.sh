#!/usr/bin/env bash
# Builds the Debian package with scripts/package, unpacks it into a scratch
# root and checks that the programs, the desktop entry, the icon and the
# manual pages are there, that the programs carry no debug information, that
# desktop-file-validate accepts the entry, and that the package depends on the
# runtime libraries it links.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build/package}
# The one documented way to build the package.
deb=$(scripts/package "$build" | tail -n 1)
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg -x "$deb" "$root"

fail=0
for f in usr/bin/orbiline usr/bin/orbiline-replay usr/bin/orbiline-print \
         usr/share/applications/orbiline.desktop \
         usr/share/icons/hicolor/256x256/apps/orbiline.png usr/share/man/man6/orbiline.6.gz \
         usr/share/man/man1/orbiline-print.1.gz; do
  if [ -e "$root/$f" ] || [ -e "$root/${f%.gz}" ]; then echo "ok: $f"; else echo "missing: $f"; fail=1; fi
done
[ -x "$root/usr/bin/orbiline" ] || { echo "not executable: usr/bin/orbiline"; fail=1; }
for f in usr/bin/orbiline usr/bin/orbiline-replay usr/bin/orbiline-print; do
  if readelf -S "$root/$f" | grep -q '\.debug_'; then echo "debug information in $f"; fail=1; fi
done
desktop-file-validate "$root/usr/share/applications/orbiline.desktop" && echo "ok: desktop entry valid" || fail=1
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for lib in libsdl2 libpng libcairo2; do
  case "$depends" in *"$lib"*) ;; *) echo "missing dependency on $lib"; fail=1 ;; esac
done
exit $fail
