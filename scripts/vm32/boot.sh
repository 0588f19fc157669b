#!/usr/bin/env bash
# Usage: boot.sh [--writable] IMAGE_DIR JOB_SCRIPT LIMIT_S [NAME=VALUE...]
# Boots the guest of IMAGE_DIR, runs JOB_SCRIPT in it as root with the
# assignments exported and the work tree shared at its own path, streams the
# job's output and exits with the job's exit code. Writes to the image are
# thrown away unless --writable. A guest still running after LIMIT_S seconds
# is stopped; one that ends without an exit code or whose kernel complained
# fails with the last lines of its console.
set -euo pipefail
. "$(dirname "$0")/common.sh"
snapshot=on
if [ "${1:-}" = --writable ]; then snapshot=off; shift; fi
[ $# -ge 3 ] || { echo "usage: $0 [--writable] IMAGE_DIR JOB_SCRIPT LIMIT_S [NAME=VALUE...]" >&2; exit 2; }
img=$1 script=$2 limit=$3
shift 3

job=$(mktemp -d)
qemu_pid=""
cleanup() {
  [ -n "$qemu_pid" ] && kill "$qemu_pid" 2> /dev/null && wait "$qemu_pid" 2> /dev/null
  rm -rf "$job"
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP
echo "$VM32_TREE" > "$job/tree"
{
  echo 'echo "vm32: guest up after $(cut -d" " -f1 /proc/uptime) s"'
  printf 'export ORVEXA_TREE=%q\n' "$VM32_TREE"
  for a in "$@"; do printf 'export %q\n' "$a"; done
  cat "$script"
} > "$job/job.sh"
: > "$job/output.log"

# TCG has the 32-bit mode this host lacks; with SMAP on, QEMU 7.2's TCG faults
# the return from 32-bit Wine's system calls, hence -smap
qemu-system-x86_64 -machine q35 -accel tcg,thread=multi -cpu max,-smap -smp 2 -m 3072 \
  -nodefaults -display none -nic none -monitor none -no-reboot -serial "file:$job/console.log" \
  -kernel "$img/vmlinuz" -initrd "$img/initrd.img" \
  -append "root=/dev/vda rw console=ttyS0 init=/sbin/orvexa-init panic=-1" \
  -drive "file=$img/root.img,if=virtio,format=raw,snapshot=$snapshot" \
  -virtfs "local,path=$job,mount_tag=job,security_model=none" \
  -virtfs "local,path=$VM32_TREE,mount_tag=tree,security_model=none" &
qemu_pid=$!

start=$SECONDS shown=0 timed_out=0
stream() {
  local lines
  lines=$(wc -l < "$job/output.log")
  if [ "$lines" -gt "$shown" ]; then
    sed -n "$((shown + 1)),${lines}p" "$job/output.log"
    shown=$lines
  fi
}
while kill -0 "$qemu_pid" 2> /dev/null; do
  stream
  if [ $((SECONDS - start)) -ge "$limit" ]; then
    timed_out=1
    kill "$qemu_pid"
    break
  fi
  sleep 1
done
wait "$qemu_pid" 2> /dev/null || true
qemu_pid=""
stream

fault=$(grep -aE 'Oops|BUG:|Kernel panic|general protection' "$job/console.log" | head -5 || true)
if [ $timed_out = 1 ] || [ ! -s "$job/rc" ] || [ -n "$fault" ]; then
  [ $timed_out = 1 ] && vm32_log "the guest ran over its limit of $limit s and was stopped"
  [ -s "$job/rc" ] || vm32_log "the guest ended without the job's exit code"
  [ -n "$fault" ] && vm32_log "the guest's kernel reported a fault"
  vm32_log "last lines of the guest's console:"
  tail -n 40 "$job/console.log" | tr -d '\r' >&2
  exit 1
fi
vm32_log "guest job: $((SECONDS - start)) s from boot to power-off"
exit "$(cat "$job/rc")"
