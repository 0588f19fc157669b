#!/usr/bin/env bash
# Runs the end-to-end suite under Debian 13's Wine 10: the 64-bit one, and the
# 32-bit one too where this machine runs 32-bit code. The tests run in a
# Debian 13 root made once with mmdebstrap and cached under a key of its
# recipe; the tree is bind-mounted at its own path, so the builds made here
# are used as they are. Needs root (chroot, mount).
set -euo pipefail
cd "$(dirname "$0")/../.."
tree=$PWD
log() { echo "debian13: $*" >&2; }

builds=(build/mingw64) archs=amd64
packages=(wine wine64 xvfb x11-utils xdotool imagemagick fonts-wqy-microhei fonts-wine
  locales cmake procps)
if [ "$(scripts/e2e-build-dir.sh)" = build/mingw32 ]; then
  builds+=(build/mingw32) archs=amd64,i386 packages+=(wine32:i386)
fi
hooks=('chroot "$1" localedef -i zh_CN -f UTF-8 zh_CN.UTF-8'
  'ln -sfn /usr/share/wine/fonts "$1/usr/share/fonts/truetype/wine"')
cache=${ORVEXA_DEBIAN13_CACHE:-$HOME/.cache/orvexa/debian13}
root=$cache/$(printf '%s\n' trixie "$archs" "${packages[@]}" "${hooks[@]}" | sha256sum | cut -c1-16)

if [ ! -d "$root" ]; then
  # built under a temporary name and renamed at the end: a half-made root is never used
  mkdir -p "$cache"
  tmp=$(mktemp -d "$root.tmp.XXXXXX")
  trap 'rm -rf "$tmp"' EXIT
  # from the archive that apt already uses here
  mirror=$(sed -n 's/^URIs: *//p' /etc/apt/sources.list.d/debian.sources 2> /dev/null | head -1)
  start=$SECONDS
  log "making the Debian 13 root (once, a few minutes)"
  mmdebstrap --quiet --variant=minbase --architectures="$archs" \
    --include="$(IFS=,; echo "${packages[*]}")" \
    --dpkgopt='path-exclude=/usr/share/doc/*' --dpkgopt='path-exclude=/usr/share/man/*' \
    "${hooks[@]/#/--customize-hook=}" trixie "$tmp/root" "${mirror:-http://deb.debian.org/debian}" >&2
  mv "$tmp/root" "$root"
  rmdir "$tmp"
  trap - EXIT
  log "root: $((SECONDS - start)) s"
fi

# in a mount namespace of its own: the mounts go away with it, whatever happens
in_root() {
  unshare --mount --propagation private bash -euc '
    root=$1 tree=$2; shift 2
    for d in /proc /dev /tmp "$tree"; do mkdir -p "$root$d"; mount --rbind "$d" "$root$d"; done
    exec chroot "$root" env -i HOME=/root PATH=/usr/sbin:/usr/bin:/sbin:/bin "$@"' \
    - "$root" "$tree" "$@"
}

out=$(mktemp)
trap 'rm -f "$out"' EXIT
rc=0
for build in "${builds[@]}"; do
  arch=win64
  [ "$build" = build/mingw32 ] && arch=win32
  wine=$(in_root /usr/lib/wine/wine64 --version)
  echo "== end-to-end tests of $build under $wine in Debian 13"
  in_root ORVEXA_WINE_ARCH=$arch ORVEXA_SHOTS="$tree/$build/screenshots-debian13" \
    ctest --test-dir "$tree/$build" --output-on-failure | tee "$out" || rc=1
  # ctest's own summary, in the words of the test programs' last line
  if summary=$(grep -oE '[0-9]+ tests failed out of [0-9]+' "$out"); then
    read -r failed _ _ _ _ total <<< "$summary"
    echo "$build under $wine: $((total - failed)) passed, $failed failed"
  fi
  echo "screenshots: $tree/$build/screenshots-debian13/"
done
exit "$rc"
