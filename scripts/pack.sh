#!/usr/bin/env bash
# Builds Velmora (see setup.sh) and packs a fresh program folder, without any
# user's archives or password, into dist/Velmora-<version>-linux-x86_64.tar.gz.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${VELMORA_BUILD_DIR:-$root/build}"
VELMORA_PROGRAM_DIR="${VELMORA_PROGRAM_DIR:-$root/dist/Velmora}" "$root/scripts/setup.sh"

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$build/CMakeCache.txt")
[ -n "$version" ] || { echo "pack: no project version in $build/CMakeCache.txt" >&2; exit 1; }
staging="$(mktemp -d "${TMPDIR:-/tmp}/velmora-pack.XXXXXX")"
trap 'rm -rf "$staging"' EXIT
cmake --install "$build" --prefix "$staging/Velmora" >/dev/null
package="$root/dist/Velmora-$version-linux-x86_64.tar.gz"
mkdir -p "$root/dist"
tar -C "$staging" --owner=0 --group=0 -czf "$package.tmp" Velmora
mv "$package.tmp" "$package"
echo "$package: $(du -h "$package" | cut -f1) packed, $(du -sh "$staging/Velmora" | cut -f1) unpacked"
