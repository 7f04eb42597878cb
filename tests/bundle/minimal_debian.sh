#!/usr/bin/env bash
# Prints the path of a minimal Debian 12 system (debootstrap minbase) holding
# only the libraries a plain desktop's task brings (X11, xcb itself, OpenGL
# through libglvnd, fontconfig, freetype, GLib, D-Bus, CUPS) and Xvfb; none of
# the xcb utility libraries Qt's xcb platform also needs. Made once and kept
# in $VELMORA_DEBOOTSTRAP_CACHE (default ~/.cache/velmora-debootstrap), in a
# folder named after the package list, so a changed list makes a new system.
set -euo pipefail

packages=(libx11-6 libx11-xcb1 libxcb1 libfontconfig1 libfreetype6 libglib2.0-0 libdbus-1-3 libcups2
          libgl1 libegl1 libsm6 libice6 xvfb xauth)
cache="${VELMORA_DEBOOTSTRAP_CACHE:-$HOME/.cache/velmora-debootstrap}"
suite=bookworm
# The mirror apt uses here, else Debian's own.
mirror=$(sed -n 's/^URIs: *\(http[^ ]*debian\)$/\1/p' /etc/apt/sources.list.d/debian.sources 2>/dev/null | head -n 1)
mirror="${mirror:-http://deb.debian.org/debian}"

key=$(printf '%s\n' "$suite" "${packages[@]}" | sort | sha256sum | cut -c1-16)
system="$cache/$suite-$key"
if [ -f "$system/.complete" ]; then
  echo "$system"
  exit 0
fi
command -v debootstrap >/dev/null || {
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends debootstrap >/dev/null
}
mkdir -p "$cache"
making="$(mktemp -d "$cache/making.XXXXXX")"
trap 'rm -rf "$making"' EXIT
list=$(IFS=,; echo "${packages[*]}")
debootstrap --variant=minbase --include="$list" "$suite" "$making/root" "$mirror" >"$making/debootstrap.log" 2>&1 || {
  tail -n 30 "$making/debootstrap.log" >&2
  echo "minimal_debian: debootstrap from $mirror failed" >&2
  exit 1
}
rm -rf "$making/root/var/cache/apt/archives/"*.deb
touch "$making/root/.complete"
rm -rf "$system"
mv "$making/root" "$system"
echo "$system"
