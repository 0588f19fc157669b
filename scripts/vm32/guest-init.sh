#!/bin/bash
# The guest's first process: mounts the shares, runs the job as root, leaves
# its exit code and output in the job folder and switches the machine off.
PATH=/usr/sbin:/usr/bin:/sbin:/bin
export PATH HOME=/root
mount -t proc proc /proc
mount -t sysfs sys /sys
mount -t devtmpfs dev /dev 2>/dev/null
mkdir -p /dev/pts /dev/shm /job
mount -t devpts devpts /dev/pts
mount -t tmpfs tmpfs /dev/shm
mount -t tmpfs tmpfs /tmp
mount -t tmpfs tmpfs /run
modprobe 9pnet_virtio && modprobe 9p
opts=trans=virtio,version=9p2000.L,msize=512000,cache=loose
if mount -t 9p -o "$opts" job /job; then
  # the work tree is seen at its host path, so that the build's paths hold
  tree=$(cat /job/tree)
  mkdir -p "$tree"
  mount -t 9p -o "$opts" tree "$tree"
  echo "vm32-guest: running the job"
  bash /job/job.sh > /job/output.log 2>&1
  echo $? > /job/rc.tmp && mv /job/rc.tmp /job/rc
  umount "$tree" /job
else
  echo "vm32-guest: cannot mount the job folder"
fi
sync
mount -o remount,ro /  # a clean file system for the next boot of a kept image
echo "vm32-guest: power off"
echo o > /proc/sysrq-trigger
sleep 30
