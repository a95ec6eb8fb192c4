#!/usr/bin/env bash
# Builds the player's libraries for the web (emscripten) from Debian's source packages.
# Usage: scripts/web-libs.sh CACHE_DIR
#   CACHE_DIR/src holds the unpacked source packages, CACHE_DIR/prefix the installed libraries
#   (headers, static archives, a .pc file for each). Sourced knowledge: every recipe below works
#   around one packaging quirk of Debian 12's sources or of its emscripten 3.1.6.
set -euo pipefail
cache=$1
shift
src=$cache/src
prefix=$cache/prefix
jobs=$(nproc)
mkdir -p "$src" "$prefix/lib/pkgconfig" "$prefix/include"
export NODE_PATH=/usr/share/nodejs
# Only our own .pc files: the host's would pull host headers and flags into the page.
export PKG_CONFIG_LIBDIR=$prefix/lib/pkgconfig PKG_CONFIG_PATH=
export CFLAGS="-O2" CXXFLAGS="-O2"

# The source packages, at the versions installed on this machine, fetched through a private
# deb-src list so that the system's own lists stay as they are.
fetch_sources() {
  local apt=$cache/apt
  mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial" "$apt/sources.list.d"
  sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources \
    >"$apt/sources.list.d/debian-src.sources"
  : >"$apt/sources.list"
  local opts=(-o "Dir::Etc::SourceList=$apt/sources.list" -o "Dir::Etc::SourceParts=$apt/sources.list.d"
    -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache=$apt/cache")
  apt-get "${opts[@]}" update >/dev/null 2>&1
  # The version installed here when the archive still has it, else the archive's own.
  local wanted
  for wanted in "$@"; do
    (cd "$src" && { apt-get "${opts[@]}" source --download-only "$wanted" >/dev/null 2>&1 ||
      apt-get "${opts[@]}" source --download-only "${wanted%%=*}" >/dev/null 2>&1; }) ||
      { echo "web-libs: cannot fetch the source package ${wanted%%=*}" >&2; exit 1; }
  done
  for dsc in "$src"/*.dsc; do
    local name
    name=$(basename "$dsc" .dsc)
    [ -d "$src/${name%%_*}" ] || dpkg-source --no-check -x "$dsc" "$src/${name%%_*}" >/dev/null
    echo "$name" >>"$cache/versions.txt"
  done
}

pc() {  # NAME VERSION LIBS [REQUIRES] [CFLAGS]: a .pc file in the prefix.
  cat >"$prefix/lib/pkgconfig/$1.pc" <<EOF
prefix=$prefix
Name: $1
Description: $1 for the web build
Version: $2
Requires: ${4:-}
Libs: -L\${prefix}/lib $3
Cflags: -I\${prefix}/include ${5:-}
EOF
}

cmake_lib() {  # SOURCE_DIR [CMAKE_ARGS...]
  local dir=$1
  shift
  emcmake cmake -S "$dir" -B "$dir/build-web" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" \
    -DBUILD_SHARED_LIBS=OFF "$@" >/dev/null
  cmake --build "$dir/build-web" -j "$jobs" >/dev/null
  cmake --install "$dir/build-web" >/dev/null
}

autotools_lib() {  # SOURCE_DIR [CONFIGURE_ARGS...]: old config.sub knows no wasm32, nor runs it.
  local dir=$1
  shift
  (cd "$dir" && emconfigure ./configure --host=i686-pc-linux-gnu --build=x86_64-pc-linux-gnu \
    --prefix="$prefix" --disable-shared --enable-static "$@" >/dev/null)
}

build_zlib() {
  (cd "$src/zlib" && emconfigure ./configure --static --prefix="$prefix" >/dev/null &&
    emmake make -j "$jobs" libz.a >/dev/null && emmake make install >/dev/null)
}

build_sdl2() {
  cmake_lib "$src/libsdl2" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_PTHREADS=OFF \
    -DSDL_THREADS=OFF
}

build_freetype() {
  cmake_lib "$src/freetype" -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_BZIP2=ON \
    -DFT_DISABLE_BROTLI=ON -DFT_REQUIRE_ZLIB=ON
  pc freetype2 24.1.18 "-lfreetype -lz"
}

build_harfbuzz() {
  cmake_lib "$src/harfbuzz" -DHB_HAVE_FREETYPE=ON -DHB_BUILD_SUBSET=OFF -DHB_BUILD_UTILS=OFF
  pc harfbuzz 6.0.0 "-lharfbuzz" freetype2 "-I\${prefix}/include/harfbuzz"
}

build_sdl2_ttf() {
  # HarfBuzz's CMake package names Threads::Threads without looking for it.
  echo 'find_package(Threads)' >"$cache/threads-first.cmake"
  cmake_lib "$src/libsdl2-ttf" -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_VENDORED=OFF \
    -DSDL2TTF_HARFBUZZ=ON -DCMAKE_PROJECT_INCLUDE="$cache/threads-first.cmake"
}

build_sdl2_image() {
  cmake_lib "$src/libsdl2-image" -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_VENDORED=OFF \
    -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_TIF=OFF \
    -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_DEPS_SHARED=OFF
}

build_sqlite3() {
  # The source package has no amalgamation: make it with the host's tools, then compile it alone.
  local dir=$src/sqlite3
  (cd "$dir" && [ -f sqlite3.c ] || { ./configure --disable-tcl >/dev/null && make sqlite3.c sqlite3.h >/dev/null; })
  emcc -O2 -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION -c "$dir/sqlite3.c" -o "$dir/sqlite3.o"
  emar rcs "$prefix/lib/libsqlite3.a" "$dir/sqlite3.o"
  cp "$dir/sqlite3.h" "$prefix/include/"
  pc sqlite3 3.40.1 "-lsqlite3"
}

build_physfs() {
  cmake_lib "$src/libphysfs" -DPHYSFS_BUILD_SHARED=OFF -DPHYSFS_BUILD_TEST=OFF -DPHYSFS_BUILD_DOCS=OFF
  pc physfs 3.0.2 "-lphysfs"
}

build_re2() {
  # The generated tables are left out of the source package: make them again.
  (cd "$src/re2" && perl re2/make_perl_groups.pl >re2/perl_groups.cc &&
    python3 re2/make_unicode_casefold.py >re2/unicode_casefold.cc &&
    python3 re2/make_unicode_groups.py >re2/unicode_groups.cc)
  cmake_lib "$src/re2" -DRE2_BUILD_TESTING=OFF
  pc re2 20220601 "-lre2"
}

build_datrie() {
  autotools_lib "$src/libdatrie" --disable-doxygen-doc
  emmake make -C "$src/libdatrie/datrie" -j "$jobs" install >/dev/null
  pc datrie-0.2 0.2.13 "-ldatrie"
}

build_thai() {
  DATRIE_CFLAGS="-I$prefix/include" DATRIE_LIBS="-L$prefix/lib -ldatrie" \
    autotools_lib "$src/libthai" --disable-dict --disable-doxygen-doc
  emmake make -C "$src/libthai/src" -j "$jobs" install >/dev/null
  emmake make -C "$src/libthai/include" install >/dev/null
  pc libthai 0.1.29 "-lthai -ldatrie"
}

build_expat() {
  # A bare `#define XML_DTD` meets `#if XML_DTD == 1`.
  sed -i 's/#cmakedefine XML_DTD$/#cmakedefine XML_DTD 1/' "$src/expat/expat/expat_config.h.cmake"
  cmake_lib "$src/expat/expat" -DEXPAT_BUILD_TOOLS=OFF -DEXPAT_BUILD_EXAMPLES=OFF \
    -DEXPAT_BUILD_TESTS=OFF -DEXPAT_BUILD_DOCS=OFF -DEXPAT_SHARED_LIBS=OFF
  pc expat 2.5.0 "-lexpat"
}

build_fontconfig() {
  # The page's fonts lie in /fonts of its file system, its configuration in /etc/fonts.
  FREETYPE_CFLAGS="-I$prefix/include/freetype2" FREETYPE_LIBS="-L$prefix/lib -lfreetype -lz" \
    EXPAT_CFLAGS="-I$prefix/include" EXPAT_LIBS="-L$prefix/lib -lexpat" \
    autotools_lib "$src/fontconfig" --disable-docs --disable-nls --disable-cache-build \
    --sysconfdir=/etc --localstatedir=/var --with-default-fonts=/fonts \
    --with-cache-dir=/tmp/fontconfig
  emmake make -C "$src/fontconfig/fc-case" >/dev/null 2>&1 || true
  emmake make -C "$src/fontconfig/src" -j "$jobs" install >/dev/null
  emmake make -C "$src/fontconfig/fontconfig" install >/dev/null
  pc fontconfig 2.14.1 "-lfontconfig -lexpat" freetype2
}

# Header-only libraries come from the host's packages, copied so that no host include folder is
# ever on the page's include path.
build_headers() {
  cp -r /usr/include/nlohmann /usr/include/tweeny "$prefix/include/"
}

fetch_sources "$@"
# A stamp for each library built, so that a run cut short goes on where it stopped.
mkdir -p "$cache/stamps"
step() {
  [ -f "$cache/stamps/$1" ] && return
  local started=$SECONDS
  "build_$1"
  touch "$cache/stamps/$1"
  echo "web-libs: $1 ($((SECONDS - started)) s)"
}
for lib in zlib sqlite3 physfs re2 expat datrie thai freetype harfbuzz sdl2 sdl2_ttf sdl2_image \
  fontconfig headers; do
  step "$lib"
done
