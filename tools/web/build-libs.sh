#!/usr/bin/env bash
# Builds the C libraries the game needs for WebAssembly, from Debian's source packages of the
# same versions the native build links, into a cache that later builds reuse:
#   tools/web/build-libs.sh PREFIX
# PREFIX gets include/ and lib/ (static libraries). A library already built for this
# Emscripten and this source version is not built again.
set -euo pipefail
prefix="${1:?usage: $0 PREFIX}"
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"
cache="$(dirname "$prefix")"
src="$cache/src"
mkdir -p "$prefix" "$src"
jobs="${BUILD_JOBS:-$(nproc)}"  # as tools/build.sh: a shared machine sets fewer

# Debian's library sources need deb-src entries, which only tools/install-deps.sh --web adds:
# this build never changes the machine's apt sources itself.
ensure_source_list() {
  if grep -rqs '^Types:.*deb-src' /etc/apt/sources.list.d/ || grep -qs '^deb-src' /etc/apt/sources.list; then
    return
  fi
  echo "build-libs: no deb-src entry in the apt sources: run tools/install-deps.sh --web first" >&2
  exit 1
}

# Source package version of the native -dev package, so both builds use the same library.
native_version() { dpkg-query -W -f='${source:Version}' "$1"; }

# Unpacks source package $1 at version $2 into $src/$1-$2 (Debian's patches applied).
unpack() {
  local pkg="$1" ver="$2" dir="$src/$1-${2#*:}"
  if [ ! -f "$dir/.unpacked" ]; then
    ensure_source_list >&2
    rm -rf "$dir" "$src/dl-$pkg"
    mkdir -p "$src/dl-$pkg"
    # The exact Debian revision may have left the mirror (a newer security fix replaced it):
    # then the newest revision of the same upstream version that downloads.
    local upstream="${ver%-*}" cand
    for cand in "$ver" $(apt-cache showsrc "$pkg" 2>/dev/null | sed -n "s/^Version: //p" | grep -F "$upstream-" | sort -Vr); do
      rm -f "$src/dl-$pkg"/*
      if (cd "$src/dl-$pkg" && apt-get source --download-only -qq "$pkg=$cand") >/dev/null 2>&1; then
        [ "$cand" = "$ver" ] || echo "build-libs: $pkg $ver is no longer served; building $cand (same upstream version)" >&2
        break
      fi
    done
    ls "$src/dl-$pkg"/*.dsc >/dev/null 2>&1 || { echo "build-libs: no source package $pkg=$ver" >&2; exit 1; }
    dpkg-source --no-check -x "$src/dl-$pkg"/*.dsc "$dir" >/dev/null
    rm -rf "$src/dl-$pkg"
    touch "$dir/.unpacked"
  fi
  echo "$dir"
}

stamp_ok() { [ -f "$prefix/.built-$1" ] && [ "$(cat "$prefix/.built-$1")" = "$2 $(emcc --version | sed -n 1p)" ]; }
stamp() { echo "$2 $(emcc --version | sed -n 1p)" > "$prefix/.built-$1"; }

# emcmake + ninja + install of one CMake project.
cmake_lib() {
  local name="$1" dir="$2"; shift 2
  local b="$cache/build-$name"
  rm -rf "$b"
  emcmake cmake -S "$dir" -B "$b" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DCMAKE_POLICY_DEFAULT_CMP0069=NEW -DBUILD_SHARED_LIBS=OFF "$@" >"$cache/$name-configure.log" 2>&1 ||
    { tail -30 "$cache/$name-configure.log"; exit 1; }
}

# zlib, then libpng on it.
v="$(native_version zlib1g-dev)"
if ! stamp_ok zlib "$v"; then
  d="$(unpack zlib "$v")" || exit 1
  # Its CMake project wants Windows files this source package leaves out: compile by hand.
  mkdir -p "$prefix/include" "$prefix/lib" "$cache/build-zlib"
  objs=()
  for f in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast inflate inftrees trees uncompr zutil; do
    emcc -O2 -DHAVE_UNISTD_H -DHAVE_STDARG_H -c "$d/$f.c" -o "$cache/build-zlib/$f.o"
    objs+=("$cache/build-zlib/$f.o")
  done
  rm -f "$prefix/lib/libz.a"
  emar rcs "$prefix/lib/libz.a" "${objs[@]}"
  cp "$d/zlib.h" "$d/zconf.h" "$prefix/include/"
  stamp zlib "$v"
fi

v="$(native_version libpng-dev)"
if ! stamp_ok png "$v"; then
  d="$(unpack libpng1.6 "$v")" || exit 1
  cmake_lib png "$d" -DPNG_SHARED=OFF -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF -DPNG_TOOLS=OFF -DPNG_HARDWARE_OPTIMIZATIONS=OFF \
    -DZLIB_INCLUDE_DIR="$prefix/include" -DZLIB_LIBRARY="$prefix/lib/libz.a" -DSKIP_INSTALL_EXECUTABLES=ON -DSKIP_INSTALL_PROGRAMS=ON
  ninja -C "$cache/build-png" -j "$jobs" install >/dev/null
  stamp png "$v"
fi

v="$(native_version libjpeg62-turbo-dev)"
if ! stamp_ok jpeg "$v"; then
  d="$(unpack libjpeg-turbo "$v")" || exit 1
  # Its size_t probe fails under Emscripten; wasm32 has a 4-byte size_t.
  cmake_lib jpeg "$d" -DWITH_SIMD=0 -DENABLE_SHARED=0 -DENABLE_STATIC=1 -DWITH_TURBOJPEG=0 -DWITH_JAVA=0 \
    -DSIZE_T=4 -DHAVE_SIZE_T=TRUE -DCMAKE_C_FLAGS="-DSIZEOF_SIZE_T=4"
  ninja -C "$cache/build-jpeg" -j "$jobs" jpeg-static >/dev/null
  mkdir -p "$prefix/include" "$prefix/lib"
  cp "$d/jpeglib.h" "$d/jerror.h" "$d/jmorecfg.h" "$cache/build-jpeg/jconfig.h" "$prefix/include/"
  cp "$cache/build-jpeg/libjpeg.a" "$prefix/lib/libjpeg.a"
  stamp jpeg "$v"
fi

v="$(native_version libfreetype-dev)"
if ! stamp_ok freetype "$v"; then
  d="$(unpack freetype "$v")" || exit 1
  # On the zlib above: left without one, it compiles a copy of its own that clashes with it.
  cmake_lib freetype "$d" -DFT_REQUIRE_ZLIB=ON -DZLIB_INCLUDE_DIR="$prefix/include" -DZLIB_LIBRARY="$prefix/lib/libz.a" \
    -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON \
    -DFT_DISABLE_BROTLI=ON
  ninja -C "$cache/build-freetype" -j "$jobs" install >/dev/null
  stamp freetype "$v"
fi

v="$(native_version libbullet-dev)"
if ! stamp_ok bullet "$v"; then
  d="$(unpack bullet "$v")" || exit 1
  cmake_lib bullet "$d" -DBUILD_BULLET2_DEMOS=OFF -DBUILD_CPU_DEMOS=OFF -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_UNIT_TESTS=OFF \
    -DBUILD_EXTRAS=OFF -DBUILD_PYBULLET=OFF -DINSTALL_LIBS=OFF -DUSE_GRAPHICAL_BENCHMARK=OFF
  ninja -C "$cache/build-bullet" -j "$jobs" BulletDynamics BulletCollision LinearMath >/dev/null
  mkdir -p "$prefix/include/bullet" "$prefix/lib"
  (cd "$d/src" && find . -name '*.h' -exec cp --parents {} "$prefix/include/bullet/" \;)
  for l in BulletDynamics BulletCollision LinearMath; do
    cp "$(find "$cache/build-bullet" -name "lib$l.a" | head -1)" "$prefix/lib/"
  done
  stamp bullet "$v"
fi

v="$(native_version libsqlite3-dev)"
if ! stamp_ok sqlite "$v"; then
  d="$(unpack sqlite3 "$v")" || exit 1
  # The source package holds the full tree: its own tools (tclsh) make the one-file form.
  mkdir -p "$prefix/include" "$prefix/lib" "$cache/build-sqlite"
  (cd "$cache/build-sqlite" && "$d/configure" --disable-tcl >/dev/null && make -j "$jobs" sqlite3.c >/dev/null) ||
    { echo "build-libs: could not make sqlite3.c (needs tclsh)" >&2; exit 1; }
  amalg="$cache/build-sqlite/sqlite3.c"
  # One thread and no loadable extensions in the page.
  emcc -O2 -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_DEFAULT_MEMSTATUS=0 \
    -c "$amalg" -o "$cache/build-sqlite/sqlite3.o"
  emar rcs "$prefix/lib/libsqlite3.a" "$cache/build-sqlite/sqlite3.o"
  cp "$(dirname "$amalg")/sqlite3.h" "$prefix/include/"
  stamp sqlite "$v"
fi
echo "build-libs: WebAssembly libraries ready in $prefix"
