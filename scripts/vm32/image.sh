#!/usr/bin/env bash
# Makes the guest's disk image once and prints its folder: Debian 12 amd64
# with i386 multiarch and 32-bit Wine, as an ext4 image, plus the kernel and
# initrd to boot it and a ready 32-bit Wine prefix on it. It is built under a
# temporary name and renamed at the end, so a half-made image is never used.
set -euo pipefail
. "$(dirname "$0")/common.sh"
# The folder's path is all that goes to standard output (fd 3): every tool's
# chatter (mke2fs says "Creating regular file …") goes to standard error.
exec 3>&1 1>&2

dir=$(vm32_image_dir)
if [ -f "$dir/root.img" ]; then echo "$dir" >&3; exit 0; fi
mkdir -p "$VM32_CACHE"
tmp=$(mktemp -d "$dir.tmp.XXXXXX")
trap 'rm -rf "$tmp"' EXIT

# Packages come from the archive that apt already uses here, but only its
# address: its sources file would also bring its suites (trixie on Debian 13).
mirror=$(sed -n 's/^URIs: *//p' /etc/apt/sources.list.d/debian.sources 2> /dev/null | head -1)
mirror=${mirror:-http://deb.debian.org/debian}
start=$SECONDS
vm32_log "building the guest's root file system (several minutes)"
include=$(IFS=,; echo "${VM32_PACKAGES[*]}")
mmdebstrap --quiet --variant=minbase --architectures=amd64,i386 --include="$include" \
  --dpkgopt='path-exclude=/usr/share/doc/*' --dpkgopt='path-exclude=/usr/share/man/*' \
  --customize-hook='chroot "$1" localedef -i zh_CN -f UTF-8 zh_CN.UTF-8' \
  --customize-hook='ln -sfn /usr/share/wine/fonts "$1/usr/share/fonts/truetype/wine"' \
  --customize-hook="install -m 755 '$VM32_DIR/guest-init.sh' \"\$1/sbin/orvexa-init\"" \
  bookworm "$tmp/root" "$mirror"
vm32_log "root file system: $((SECONDS - start)) s"

kernel=$(cd "$tmp/root/boot" && ls vmlinuz-* | head -1)
cp "$tmp/root/boot/$kernel" "$tmp/vmlinuz"
cp "$tmp/root/boot/initrd.img-${kernel#vmlinuz-}" "$tmp/initrd.img"
# room for the Wine prefix and the runs' files
size=$(($(du -sm "$tmp/root" | cut -f1) + 1536))
mke2fs -q -t ext4 -L orvexa -d "$tmp/root" "$tmp/root.img" "${size}M"
rm -rf "$tmp/root"

start=$SECONDS
vm32_log "creating the 32-bit Wine prefix in the guest (a few minutes)"
"$VM32_DIR/boot.sh" --writable "$tmp" "$VM32_DIR/guest-prefix.sh" 3600
vm32_log "prefix: $((SECONDS - start)) s"
mv "$tmp" "$dir"
trap - EXIT
echo "$dir" >&3
