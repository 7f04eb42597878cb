#!/usr/bin/env bash
# Cross-builds Velmora for 64-bit Windows with MinGW-w64 and packs it.
#
#   scripts/pack-windows.sh [stage...]
#     packages   install the cross compilers, Wine, NSIS and Xvfb (as root)
#     toolchain  build the Windows Qt and C libraries into the cache (once)
#     program    cross-build velmora.exe (and the core tests) in build-windows/
#     dist       lay out dist/Velmora-windows/, zip it, make the NSIS installer
#     prefix     print the cache's install prefix if it is complete (else exit 1)
#     status     say which parts of the toolchain the cache holds
#   no stage: all of them but prefix, in that order.
#
# The toolchain (Qt 6.4.2 qtbase, qtsvg, qtcharts, the Italian Qt texts, zlib,
# libzip, libxlsxwriter, libqrencode and libpq, all from Debian's sources) is built into
#   ${VELMORA_WINDOWS_CACHE:-$HOME/.cache/velmora-windows}/<key>/prefix
# where <key> is a hash of everything that goes into it (source versions,
# options, toolchain file, compiler), so it is reused while they are unchanged.
# The toolchain stage accepts component names after it (e.g. `toolchain qtbase`)
# to build only those; each one leaves a stamp when it is installed.
# The builds run under `nice -n 19`; VELMORA_WINDOWS_JOBS sets their jobs (the number of processors).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cache="${VELMORA_WINDOWS_CACHE:-$HOME/.cache/velmora-windows}"
jobs="${VELMORA_WINDOWS_JOBS:-$(nproc)}"
triple=x86_64-w64-mingw32
host_cmake_dir=/usr/lib/x86_64-linux-gnu/cmake

# Debian (bookworm) source packages the toolchain is built from.
sources=(qt6-base=6.4.2+dfsg-10 qt6-svg=6.4.2-2 qt6-charts=6.4.2-3 qt6-translations=6.4.2-1
         zlib=1:1.2.13.dfsg-1 libzip=1.7.3-1 libxlsxwriter=1.1.4-2 qrencode=4.1.1-1
         postgresql-15=15.18-0+deb12u1)
# What the program does not use is left out of Qt: databases, D-Bus, network,
# SSL, QtConcurrent. Debian's source lacks the tablet header wintab.h; the
# Windows platform plugin of 6.4.2 needs OpenGL on (dynamic OpenGL). QtTest
# stays: the core tests run under Wine. Without Direct2D, Qt's Gui leaves out
# its DirectWrite font engine, which the print engine and the platform plugin
# still call when DirectWrite is on (they fail to link): fonts go through GDI.
qtbase_options=(-DFEATURE_sql=OFF -DFEATURE_dbus=OFF -DFEATURE_network=OFF -DFEATURE_openssl=OFF
                -DFEATURE_concurrent=OFF -DFEATURE_tabletevent=OFF -DFEATURE_direct2d=OFF
                -DFEATURE_directwrite=OFF -DFEATURE_system_zlib=OFF -DFEATURE_zstd=OFF)
components=(qtbase qttranslations zlib libzip libxlsxwriter qrencode qtsvg qtcharts libpq)
# postgresql: the private server tests/windows/run_wine.sh starts for the
# Windows build's server store (its psql checks that server).
packages=(g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix mingw-w64-x86-64-dev ninja-build
          nsis xvfb qt6-l10n-tools dpkg-dev pkg-config zip postgresql)
# Installed without their recommends: the host Qt whose tools (moc, rcc, uic,
# and Qt6HostInfo for CMake) the cross build of Qt and of the program runs,
# and what tests/windows/run_wine.sh drives the program's windows with; Wine's
# own fonts stand in for the Windows system fonts (Tahoma for "MS Shell Dlg",
# which Qt takes for its message boxes and tables), else it draws them in the
# first font it finds, a serif.
bare_packages=(qt6-base-dev qt6-base-dev-tools xauth xdotool xclip x11-xkb-utils imagemagick fonts-wine poppler-utils unzip gnumeric)
wine_packages=(wine64 wine)

log() { echo "pack-windows: $*" >&2; }
die() { log "$*"; exit 1; }
as_root() { if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi; }

stage_packages() {
  local missing=() p
  for p in "${packages[@]}" "${bare_packages[@]}" "${wine_packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  log "installing ${missing[*]}"
  local apt=(env DEBIAN_FRONTEND=noninteractive apt-get -y -o DPkg::Lock::Timeout=1800)
  local plain=() bare=()
  for p in "${missing[@]}"; do
    case " ${packages[*]} " in *" $p "*) plain+=("$p") ;; *) bare+=("$p") ;; esac
  done
  as_root "${apt[@]}" -qq update
  [ ${#plain[@]} -eq 0 ] || as_root "${apt[@]}" install "${plain[@]}"
  # Wine without its recommends: no 32-bit part, no fonts or sound servers.
  [ ${#bare[@]} -eq 0 ] || as_root "${apt[@]}" install --no-install-recommends "${bare[@]}"
}

toolchain_file="$root/cmake/MinGW64.cmake"
# The cache folder is named by a hash of what goes into Qt's base module (its
# source, options and recipe, the toolchain file, the compilers, the host Qt
# whose tools it uses). Every other component is rebuilt into it when the hash
# of its own recipe and source, kept in its stamp, changes.
base_spec() {
  printf '%s\n' "${sources[0]}" "${qtbase_options[@]}"
  declare -f build_qtbase cross_cmake unpack
  cat "$toolchain_file"
  "$triple-g++-posix" --version | head -1
  dpkg-query -W -f='${Version}\n' mingw-w64-x86-64-dev qt6-base-dev
}
key() { base_spec | sha256sum | cut -c1-16; }
component_hash() {
  local c=$1 s name
  name=$(source_of "$c")
  { for s in "${sources[@]}"; do [ "${s%%=*}" = "$name" ] && echo "$s"; done
    declare -f "build_$c"; echo "$(key)"; } | sha256sum | cut -c1-16
}
source_of() {
  case $1 in qtbase) echo qt6-base ;; qtsvg) echo qt6-svg ;; qtcharts) echo qt6-charts ;;
             qttranslations) echo qt6-translations ;; libpq) echo postgresql-15 ;; *) echo "$1" ;; esac
}

# A Debian source package, fetched through a private apt configuration that
# adds deb-src for the system's own archive; the system's lists are untouched.
fetch_source() {
  local name=$1 srcdir="$cache/sources" s
  mkdir -p "$srcdir"
  for s in "${sources[@]}"; do [ "${s%%=*}" = "$name" ] && break; done
  [ "${s%%=*}" = "$name" ] || die "no source version for $name"
  [ -f "$srcdir/$name.fetched" ] && return 0
  # An upstream tarball of the same version put there by hand stands in for
  # a source the archive does not serve (see the README).
  ls "$srcdir/${name}_"*.orig.tar.* >/dev/null 2>&1 && { touch "$srcdir/$name.fetched"; return 0; }
  local apt; apt="$(mktemp -d)"
  mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial"
  local uri signed
  uri=$(sed -n 's/^URIs: *//p' /etc/apt/sources.list.d/debian.sources | grep -v security | head -1)
  signed=$(sed -n 's/^Signed-By: *//p' /etc/apt/sources.list.d/debian.sources | head -1)
  printf 'Types: deb-src\nURIs: %s\nSuites: bookworm\nComponents: main\nSigned-By: %s\n' \
    "${uri:-http://deb.debian.org/debian}" "${signed:-/usr/share/keyrings/debian-archive-keyring.gpg}" \
    > "$apt/src.sources"
  local A=(-o Dir::Etc::SourceList=/dev/null -o "Dir::Etc::SourceParts=$apt"
           -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache=$apt/cache")
  apt-get "${A[@]}" update >/dev/null 2>&1
  (cd "$srcdir" && apt-get "${A[@]}" source --download-only "$s" 2>&1 | grep '^E:' >&2) || true
  rm -rf "$apt"
  # Without the original tarball nothing can be built; a missing Debian
  # patch tarball is tolerated (the upstream source is then built as it is).
  ls "$srcdir/${name}_"*.orig.tar.* >/dev/null 2>&1 || die "could not fetch the source of $name"
  touch "$srcdir/$name.fetched"
}

# Unpacks a source package (with Debian's patches) into $work/src/<name>.
unpack() {
  local name=$1 dir="$work/src/$1"
  if [ ! -d "$dir" ]; then
    mkdir -p "$work/src"
    fetch_source "$name"
    local dsc debian; dsc=$(ls "$cache/sources/${name}_"*.dsc 2>/dev/null | head -1 || true)
    debian=$(ls "$cache/sources/${name}_"*.debian.tar.* 2>/dev/null | head -1 || true)
    if [ -n "$dsc" ] && [ -n "$debian" ]; then
      dpkg-source --skip-debianization -x "$dsc" "$dir.tmp" >/dev/null
    else
      mkdir -p "$dir.tmp"
      tar -C "$dir.tmp" --strip-components=1 -xf "$(ls "$cache/sources/${name}_"*.orig.tar.* | head -1)"
    fi
    mv "$dir.tmp" "$dir"
  fi
  echo "$dir"
}

cross_cmake() {
  local src=$1 build=$2; shift 2
  nice -n 19 cmake -S "$src" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$work/MinGW64.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR="$host_cmake_dir" "$@" >"$build.configure.log" 2>&1 \
    || { tail -40 "$build.configure.log" >&2; return 1; }
  nice -n 19 cmake --build "$build" --parallel "$jobs"
  nice -n 19 cmake --install "$build" >/dev/null
}

qt_module() {
  [ "$(cat "$work/stamps/qtbase" 2>/dev/null)" = "$(component_hash qtbase)" ] || die "$1 needs qtbase first"
  cross_cmake "$(unpack "$(source_of "$1")")" "$work/build-$1" -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF
}
needs() { [ "$(cat "$work/stamps/$1" 2>/dev/null)" = "$(component_hash "$1")" ] || die "$2 needs $1 first"; }
build_qtbase() {
  cross_cmake "$(unpack qt6-base)" "$work/build-qtbase" -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF \
    "${qtbase_options[@]}"
}
build_qtsvg() { qt_module qtsvg; }
build_qtcharts() { qt_module qtcharts; }
build_qttranslations() {
  # Only the catalogue the program loads; the host's lrelease writes the same
  # bytes a Windows one would.
  local src; src=$(unpack qt6-translations)
  mkdir -p "$prefix/translations"
  /usr/lib/qt6/bin/lrelease -silent "$src/translations/qtbase_it.ts" -qm "$prefix/translations/qtbase_it.qm"
}
build_zlib() {
  # A static library: Debian's source drops win32/, which zlib's own Windows
  # builds need; libzip and libxlsxwriter take it into their DLLs. It stays
  # out of the prefix: there its zlib.h would stand before the one of Qt's
  # own zlib (QtZlib, with Qt's prefixed names) that qtsvg includes.
  local src f z="$work/zlib"; src=$(unpack zlib)
  rm -f "$prefix/lib/libz.a" "$prefix/include/zlib.h" "$prefix/include/zconf.h" "$prefix/lib/pkgconfig/zlib.pc"
  mkdir -p "$work/build-zlib" "$z/lib" "$z/include"
  for f in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast inflate inftrees \
           trees uncompr zutil; do
    nice -n 19 "$triple-gcc-posix" -O2 -c "$src/$f.c" -o "$work/build-zlib/$f.o"
  done
  rm -f "$z/lib/libz.a"
  "$triple-ar" rcs "$z/lib/libz.a" "$work/build-zlib/"*.o
  cp "$src/zlib.h" "$src/zconf.h" "$z/include/"
}
zlib_options() {
  local z="$work/zlib"
  echo "-DZLIB_INCLUDE_DIR=$z/include" "-DZLIB_LIBRARY=$z/lib/libz.a" "-DZLIB_LIBRARY_RELEASE=$z/lib/libz.a"
}
build_libzip() {
  needs zlib libzip
  # shellcheck disable=SC2046
  cross_cmake "$(unpack libzip)" "$work/build-libzip" -DBUILD_SHARED_LIBS=ON -DENABLE_BZIP2=OFF \
    -DENABLE_LZMA=OFF -DENABLE_ZSTD=OFF -DENABLE_OPENSSL=OFF -DENABLE_GNUTLS=OFF -DENABLE_MBEDTLS=OFF \
    -DENABLE_COMMONCRYPTO=OFF -DBUILD_TOOLS=OFF -DBUILD_REGRESS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_DOC=OFF \
    $(zlib_options)
  # zlib is inside the DLL: nobody links it beside libzip.
  sed -i 's/ -lz$//' "$prefix/lib/pkgconfig/libzip.pc"
}
build_libxlsxwriter() {
  needs zlib libxlsxwriter
  # shellcheck disable=SC2046
  cross_cmake "$(unpack libxlsxwriter)" "$work/build-libxlsxwriter" -DBUILD_SHARED_LIBS=ON \
    -DUSE_SYSTEM_MINIZIP=OFF -DBUILD_TESTS=OFF -DBUILD_EXAMPLES=OFF $(zlib_options)
  # zlib is inside the DLL; an older CMake install writes no pkg-config file.
  [ ! -f "$prefix/lib/pkgconfig/xlsxwriter.pc" ] || sed -i 's/ -lz$//' "$prefix/lib/pkgconfig/xlsxwriter.pc"
  [ -f "$prefix/lib/pkgconfig/xlsxwriter.pc" ] || { mkdir -p "$prefix/lib/pkgconfig"; printf '%s\n' \
    "prefix=$prefix" 'libdir=${prefix}/lib' 'includedir=${prefix}/include' '' 'Name: libxlsxwriter' \
    'Description: A C library for creating Excel XLSX files' 'Version: 1.1.4' \
    'Libs: -L${libdir} -lxlsxwriter' 'Cflags: -I${includedir}' > "$prefix/lib/pkgconfig/xlsxwriter.pc"; }
}
build_qrencode() {
  cross_cmake "$(unpack qrencode)" "$work/build-qrencode" -DBUILD_SHARED_LIBS=ON -DWITH_TOOLS=OFF \
    -DWITH_TESTS=OFF
}
build_libpq() {
  # The client library only, with PostgreSQL's own makefiles (its MinGW
  # rules make libpq.dll): no readline, zlib, ICU, SSL, GSSAPI or LDAP.
  local src b="$work/build-libpq"; src=$(unpack postgresql-15)
  mkdir -p "$b"
  if [ ! -f "$b/config.status" ]; then
    (cd "$b" && nice -n 19 "$src/configure" --host="$triple" --prefix="$prefix" CC="$triple-gcc-posix" \
       --without-readline --without-zlib --without-icu --without-openssl --without-gssapi --without-ldap \
       >"$b.configure.log" 2>&1) || { rm -f "$b/config.status"; tail -40 "$b.configure.log" >&2; return 1; }
  fi
  nice -n 19 make -C "$b/src/interfaces/libpq" -j"$jobs" >"$b.make.log" 2>&1 || { tail -40 "$b.make.log" >&2; return 1; }
  # The library with its pkg-config file, and the headers libpq-fe.h includes.
  make -C "$b/src/interfaces/libpq" install >/dev/null
  make -C "$b/src/include" install >/dev/null
}

setup_cache() {
  command -v "$triple-g++-posix" >/dev/null || return 1
  work="$cache/$(key)"
  prefix="$work/prefix"
}

stage_toolchain() {
  setup_cache || die "no $triple-g++-posix: run the packages stage first"
  mkdir -p "$work/stamps" "$prefix"
  cp "$toolchain_file" "$work/MinGW64.cmake"
  export VELMORA_WINDOWS_PREFIX="$prefix"
  local wanted=("$@") c start
  [ ${#wanted[@]} -gt 0 ] || wanted=("${components[@]}")
  for c in "${wanted[@]}"; do
    declare -F "build_$c" >/dev/null || die "unknown component $c"
    [ "$(cat "$work/stamps/$c" 2>/dev/null)" = "$(component_hash "$c")" ] && continue
    log "building $c into $prefix"
    start=$(date +%s)
    "build_$c"
    component_hash "$c" > "$work/stamps/$c"
    log "$c done in $(( $(date +%s) - start )) s"
  done
}

# Which components the cache holds, up to date or not.
stage_status() {
  setup_cache || { echo "no $triple-g++-posix: nothing built"; return 0; }
  local c
  echo "cache: $work"
  for c in "${components[@]}"; do
    if [ "$(cat "$work/stamps/$c" 2>/dev/null)" = "$(component_hash "$c")" ]; then echo "  $c: built"
    elif [ -d "$work/build-$c" ]; then echo "  $c: not finished ($work/build-$c)"
    else echo "  $c: not built"; fi
  done
}

stage_prefix() {
  setup_cache || exit 1
  local c
  for c in "${components[@]}"; do
    [ "$(cat "$work/stamps/$c" 2>/dev/null)" = "$(component_hash "$c")" ] || exit 1
  done
  echo "$prefix"
}

windows_build="${VELMORA_WINDOWS_BUILD_DIR:-$root/build-windows}"
host_build="${VELMORA_BUILD_DIR:-$root/build}"

# The environment a cross build of the program needs: the cache's prefix for
# CMake and pkg-config, never the host's own .pc files.
cross_environment() {
  prefix=$(stage_prefix) || die "the Windows toolchain is not built: run scripts/pack-windows.sh toolchain"
  export VELMORA_WINDOWS_PREFIX="$prefix" PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig" PKG_CONFIG_PATH=
  export PKG_CONFIG_SYSROOT_DIR=
}

stage_program() {
  cross_environment
  local launcher=()
  command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  local werror=OFF
  [ "${CI:-}" = "true" ] && werror=ON
  nice -n 19 cmake -S "$root" -B "$windows_build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain_file" \
    -DVELMORA_WINDOWS_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" -DQT_HOST_PATH=/usr \
    -DQT_HOST_PATH_CMAKE_DIR="$host_cmake_dir" -DCMAKE_BUILD_TYPE=Release -DVELMORA_WERROR="$werror" \
    "${launcher[@]}" >/dev/null
  nice -n 19 cmake --build "$windows_build" --parallel "$jobs" --target velmora velmora_wine_tests
}

# The DLLs a Windows program or library needs that are not the system's,
# found in the cache's prefix and the MinGW runtime, recursively.
dll_dirs() {
  echo "$prefix/bin"; echo "$prefix/lib"
  dirname "$("$triple-g++-posix" -print-file-name=libstdc++-6.dll)"
  echo "/usr/$triple/lib"
}
needed_dlls() {
  local seen=" " queue=("$@") file dll dir found
  while [ ${#queue[@]} -gt 0 ]; do
    file=${queue[0]}; queue=("${queue[@]:1}")
    for dll in $("$triple-objdump" -p "$file" | sed -n 's/^\s*DLL Name: //p'); do
      case "$seen" in *" ${dll,,} "*) continue ;; esac
      seen+="${dll,,} "
      # Windows names DLLs in any case (velmora.exe asks for LIBPQ.dll).
      while read -r dir; do
        found=$(find "$dir" -maxdepth 1 -iname "$dll" -print -quit 2>/dev/null)
        if [ -n "$found" ]; then echo "$found"; queue+=("$found"); break; fi
      done < <(dll_dirs)
    done
  done
}

# The NSIS installer of the program folder $1 (version $2) at $3.
make_installer() {
  local out=$1 version=$2 setup=$3 p
  # The installer's file lists, written from the folder.
  local lists; lists=$(mktemp -d)
  (cd "$out" && find . -type f ! -name unins000.dll | sed 's|^\./||' | sort) > "$lists/files"
  {
    local dir last=
    while read -r p; do
      dir=$(dirname "$p")
      [ "$dir" = "$last" ] || { [ "$dir" = . ] && echo 'SetOutPath "$INSTDIR"' || echo "SetOutPath \"\$INSTDIR\\${dir//\//\\}\""; last=$dir; }
      echo "File \"$out/$p\""
    done < "$lists/files"
  } > "$lists/install.nsh"
  {
    while read -r p; do echo "Delete \"\$INSTDIR\\${p//\//\\}\""; done < "$lists/files"
    (cd "$out" && find . -mindepth 1 -type d | sed 's|^\./||' | sort -r) | while read -r p; do
      echo "RMDir \"\$INSTDIR\\${p//\//\\}\""
    done
  } > "$lists/uninstall.nsh"
  makensis -V2 -DVERSION="$version" -DSOURCE="$out" -DLISTS="$lists" -DOUTFILE="$setup" \
    "$root/packaging/windows/velmora.nsi" >/dev/null
  rm -rf "$lists"
}

stage_dist() {
  cross_environment
  local version out="$root/dist/Velmora-windows" exe="$windows_build/velmora.exe"
  [ -f "$exe" ] || die "no $exe: run the program stage first"
  version=$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$windows_build/CMakeCache.txt")
  # The password file and the guide are made by the program's own tools,
  # which run on the host: they come from the host's build.
  [ -f "$host_build/CMakeCache.txt" ] || "$root/scripts/setup.sh"
  cmake --build "$host_build" -j"$jobs" --target velmora_password_file velmora_guide >/dev/null
  rm -rf "$out"; mkdir -p "$out"
  cp "$exe" "$out/"
  local plugin p
  for plugin in platforms/qwindows.dll styles/qwindowsvistastyle.dll imageformats/qjpeg.dll \
                imageformats/qgif.dll imageformats/qico.dll imageformats/qsvg.dll iconengines/qsvgicon.dll; do
    [ -f "$prefix/plugins/$plugin" ] || die "Qt plugin $plugin is missing from $prefix"
    mkdir -p "$out/$(dirname "$plugin")"; cp "$prefix/plugins/$plugin" "$out/$plugin"
  done
  for p in "$prefix"/plugins/printsupport/*.dll; do
    [ -f "$p" ] && { mkdir -p "$out/printsupport"; cp "$p" "$out/printsupport/"; }
  done
  local dll
  while read -r dll; do cp -n "$dll" "$out/"; done < <(needed_dlls "$out/velmora.exe" "$out"/*/*.dll)
  mkdir -p "$out/translations" "$out/fonts"
  cp "$prefix/translations/qtbase_it.qm" "$out/translations/"
  # The fonts the pages are laid out with, as in the Linux folder.
  local font found
  for font in $(sed -n '/^set(velmora_fonts/,/)/p' "$root/cmake/ProgramFolder.cmake" | grep -o '[A-Za-z-]*\.ttf'); do
    found=$(find /usr/share/fonts -name "$font" | head -1)
    [ -n "$found" ] || die "font $font is missing (fonts-liberation, fonts-dejavu-core, fonts-dejavu-extra)"
    cp "$found" "$out/fonts/"
  done
  for p in fonts-liberation fonts-dejavu-core; do
    cp "/usr/share/doc/$p/copyright" "$out/fonts/LICENSE-$p.txt"
  done
  # The bundled libraries' licence notices, as licenze/ of the Linux folder:
  # libpq's from the PostgreSQL source the toolchain built it from.
  mkdir -p "$out/licenze"
  setup_cache; local pg_src="$work/src/postgresql-15"
  if [ -f "$pg_src/COPYRIGHT" ]; then cp "$pg_src/COPYRIGHT" "$out/licenze/libpq.txt"
  else tar -xOf "$(ls "$cache/sources/postgresql-15_"*.orig.tar.* | head -1)" --wildcards '*/COPYRIGHT' \
         > "$out/licenze/libpq.txt" || die "libpq's licence notice (COPYRIGHT of postgresql-15) is missing"
  fi
  [ -f "$out/libpq.dll" ] || die "libpq.dll is missing from $out"
  cp "$host_build/unins000.dll" "$host_build/Guida.pdf" "$out/"
  # Text through FreeType, as on Linux, from the fonts above: with GDI's
  # metrics Qt writes into a PDF other ascents and font boxes than Linux's,
  # so the words of a printed page no longer stand where they do there.
  printf '[Platforms]\r\nWindowsArguments = fontengine=freetype\r\n' > "$out/qt.conf"

  local zip="$root/dist/Velmora-$version-windows-x86_64.zip"
  rm -f "$zip"
  (cd "$root/dist" && zip -qr -X "$zip" Velmora-windows)
  local setup="$root/dist/Velmora-$version-setup.exe"
  make_installer "$out" "$version" "$setup"
  echo "$out: $(du -sh "$out" | cut -f1)"
  echo "$zip: $(du -h "$zip" | cut -f1)"
  echo "$setup: $(du -h "$setup" | cut -f1)"
}

case "${1:-all}" in
  packages) stage_packages ;;
  toolchain) shift; stage_toolchain "$@" ;;
  prefix) stage_prefix ;;
  status) stage_status ;;
  program) stage_program ;;
  dist) stage_dist ;;
  installer) shift; make_installer "$@" ;;    # FOLDER VERSION SETUP.exe
  all) stage_packages; stage_toolchain; stage_program; stage_dist ;;
  *) die "unknown stage $1" ;;
esac
