#!/usr/bin/env bash
# The Debian package as a user gets it: builds the .deb from a build tree, checks it with
# lintian (no error, no warning), installs it with apt into a throwaway minimal Debian root
# (debootstrap, no recommended packages) and runs the installed game there: --version, a
# harness scenario with --check, and a window under Xvfb whose last frame must not be blank.
#   tests/package/install_test.sh BUILD_DIR SCENARIO
# Exits 77 (skipped) without debootstrap, lintian or root, and unless ROADVANE_PACKAGE_TEST=1:
# it downloads a base system and takes a few minutes (tools/test-package.sh runs it).
set -euo pipefail
build="$(cd "${1:?usage: $0 BUILD_DIR SCENARIO}" && pwd)"
scenario="${2:?usage: $0 BUILD_DIR SCENARIO}"
here="$(cd "$(dirname "$0")" && pwd)"

skip() { echo "SKIPPED: $*"; exit 77; }
[ "${ROADVANE_PACKAGE_TEST:-0}" = 1 ] || skip "set ROADVANE_PACKAGE_TEST=1 (or run tools/test-package.sh)"
command -v debootstrap >/dev/null || skip "debootstrap is not installed"
command -v lintian >/dev/null || skip "lintian is not installed"
[ "$(id -u)" = 0 ] || skip "installing into a root folder needs root"

work="$(mktemp -d "${TMPDIR:-/tmp}/roadvane-package-XXXXXX")"
root="$work/root"
cleanup() {
  for m in "$root/proc" "$root/dev"; do mountpoint -q "$m" 2>/dev/null && umount -l "$m"; done
  # --one-file-system: never into a mount that is somehow still there.
  rm -rf --one-file-system "$work"
}
trap cleanup EXIT
started=$SECONDS
step() { echo "== $* ($((SECONDS - started)) s)"; }

step "the package"
cpack --config "$build/CPackConfig.cmake" -B "$work/deb" >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log"; exit 1; }
deb="$(ls "$work"/deb/roadvane_*.deb)"
size=$(stat -c %s "$deb")
echo "$(basename "$deb"): $size bytes"
[ "$size" -lt $((5 * 1024 * 1024)) ] || { echo "FAIL: the package is $size bytes, over 5 MB"; exit 1; }
if dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/games/roadvane | grep -aq "$(dirname "$here")"; then
  echo "FAIL: the packaged program holds a path of the checkout"; exit 1
fi

step "lintian"
# Errors and warnings fail; information tags are shown.
lintian --info --display-info "$deb" 2>&1 | grep -v "running with root privileges" | tee "$work/lintian.txt" || true
if grep -qE '^(E|W): ' "$work/lintian.txt"; then echo "FAIL: lintian reports errors or warnings"; exit 1; fi

step "a minimal Debian root"
mirror="$(sed -n 's/^URIs: *//p' /etc/apt/sources.list.d/debian.sources 2>/dev/null | head -1)"
debootstrap --variant=minbase bookworm "$root" ${mirror:+"$mirror"} >"$work/debootstrap.log" 2>&1 ||
  { tail -20 "$work/debootstrap.log"; exit 1; }
cp /etc/resolv.conf "$root/etc/resolv.conf" 2>/dev/null || true
mount -t proc proc "$root/proc"
mount --bind /dev "$root/dev"
in_root() {
  chroot "$root" env -i PATH=/usr/local/bin:/usr/bin:/bin:/usr/local/games:/usr/games HOME=/root LANG=C.UTF-8 \
    DEBIAN_FRONTEND=noninteractive ALSOFT_DRIVERS=null SDL_AUDIODRIVER=dummy "$@"
}

step "apt installs the package (no recommended packages) and Xvfb"
cp "$deb" "$root/tmp/roadvane.deb"
in_root apt-get update -qq >"$work/apt.log" 2>&1 || { tail -20 "$work/apt.log"; exit 1; }
in_root apt-get install -y -qq --no-install-recommends /tmp/roadvane.deb xvfb xauth >>"$work/apt.log" 2>&1 ||
  { tail -20 "$work/apt.log"; exit 1; }

step "roadvane --version"
version="$(in_root roadvane --version)"
echo "$version"
[[ "$version" =~ ^roadvane\ [0-9]+\.[0-9]+\.[0-9]+$ ]] || { echo "FAIL: --version printed '$version'"; exit 1; }

step "roadvane sim --check $(basename "$scenario")"
cp "$scenario" "$root/tmp/scenario.jsonl"
in_root roadvane sim --check --fresh-data-dir --script /tmp/scenario.jsonl >"$work/sim.out" 2>"$work/sim.err" ||
  { cat "$work/sim.err"; echo "FAIL: the scenario failed in the installed game"; exit 1; }

step "roadvane play --frames 120 --screenshot under Xvfb"
in_root xvfb-run -a -s '-screen 0 1280x720x24' roadvane play --offline --frames 120 --data-dir /tmp/data \
  --screenshot /tmp/shot.png 2>"$work/play.err" || { cat "$work/play.err"; echo "FAIL: play failed"; exit 1; }
[ -s "$root/tmp/shot.png" ] || { cat "$work/play.err"; echo "FAIL: no screenshot"; exit 1; }
python3 "$here/picture_check.py" "$root/tmp/shot.png"
if [ -n "${ROADVANE_PACKAGE_SHOT:-}" ]; then cp "$root/tmp/shot.png" "$ROADVANE_PACKAGE_SHOT"; fi

step "passed"
