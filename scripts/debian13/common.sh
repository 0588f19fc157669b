# shellcheck shell=bash
# Sourced by the debian13 scripts: the Debian 13 root, made once with
# mmdebstrap and cached under a key of its recipe, and a way into it. The
# root holds what scripts/setup.sh would install on a Debian 13 machine of
# this kind, so it is also a newcomer's machine after the set-up. Needs root
# (chroot, mount).
D13_TREE=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
d13_log() { echo "debian13: $*" >&2; }

. "$D13_TREE/scripts/setup.sh"
# shellcheck disable=SC2207
D13_PACKAGES=($(packages_all) procps)
D13_ARCHS=amd64
[[ " ${D13_PACKAGES[*]} " == *":i386 "* ]] && D13_ARCHS=amd64,i386
D13_HOOKS=('chroot "$1" localedef -i zh_CN -f UTF-8 zh_CN.UTF-8'
  'ln -sfn /usr/share/wine/fonts "$1/usr/share/fonts/truetype/wine"')
D13_CACHE=${ORVEXA_DEBIAN13_CACHE:-$HOME/.cache/orvexa/debian13}
D13_ROOT=$D13_CACHE/$(printf '%s\n' trixie "$D13_ARCHS" "${D13_PACKAGES[@]}" "${D13_HOOKS[@]}" |
  sha256sum | cut -c1-16)

# Makes the root unless it is there; built under a temporary name and renamed
# at the end, so a half-made root is never used.
d13_make_root() {
  [ -d "$D13_ROOT" ] && return 0
  mkdir -p "$D13_CACHE"
  local tmp mirror start
  tmp=$(mktemp -d "$D13_ROOT.tmp.XXXXXX")
  # from the archive that apt already uses here
  mirror=$(sed -n 's/^URIs: *//p' /etc/apt/sources.list.d/debian.sources 2> /dev/null | head -1)
  start=$SECONDS
  d13_log "making the Debian 13 root (once, several minutes)"
  if mmdebstrap --quiet --variant=minbase --architectures="$D13_ARCHS" \
    --include="$(IFS=,; echo "${D13_PACKAGES[*]}")" \
    --dpkgopt='path-exclude=/usr/share/doc/*' --dpkgopt='path-exclude=/usr/share/man/*' \
    "${D13_HOOKS[@]/#/--customize-hook=}" trixie "$tmp/root" "${mirror:-http://deb.debian.org/debian}" >&2; then
    mv "$tmp/root" "$D13_ROOT"
    rmdir "$tmp"
    d13_log "root: $((SECONDS - start)) s"
  else
    rm -rf "$tmp"
    return 1
  fi
}

# Runs a command in the root, in a mount namespace of its own (the mounts go
# away with it, whatever happens), with the work tree at its own path.
d13_run() {
  unshare --mount --propagation private bash -euc '
    root=$1 tree=$2; shift 2
    for d in /proc /dev /tmp "$tree"; do mkdir -p "$root$d"; mount --rbind "$d" "$root$d"; done
    exec chroot "$root" env -i HOME=/root PATH=/usr/sbin:/usr/bin:/sbin:/bin "$@"' \
    - "$D13_ROOT" "$D13_TREE" "$@"
}
