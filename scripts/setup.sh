# Sourced by test.sh and run.sh: installs what a fresh Debian 12 machine lacks.

# With "vm32": also what the emulated machine for the 32-bit program needs.
packages_needed() {
  local need=()
  command -v cmake > /dev/null || need+=(cmake)
  command -v g++ > /dev/null || need+=(g++)
  command -v python3 > /dev/null || need+=(python3)
  [ -e /usr/include/gtest/gtest.h ] || need+=(libgtest-dev)
  [ -e /usr/include/benchmark/benchmark.h ] || need+=(libbenchmark-dev)
  command -v i686-w64-mingw32-g++ > /dev/null || need+=(g++-mingw-w64-i686)
  command -v x86_64-w64-mingw32-g++ > /dev/null || need+=(g++-mingw-w64-x86-64)
  [ -x /usr/lib/wine/wine64 ] || need+=(wine wine64)
  [ -x /usr/lib/wine/wine ] || need+=(wine32:i386)
  command -v Xvfb > /dev/null || need+=(xvfb)
  command -v xdotool > /dev/null || need+=(xdotool)
  command -v xdpyinfo > /dev/null || need+=(x11-utils)
  command -v import > /dev/null || need+=(imagemagick)
  [ -e /usr/share/fonts/truetype/wqy/wqy-microhei.ttc ] || need+=(fonts-wqy-microhei)
  # Wine draws the title bars' buttons with its Marlett font
  [ -e /usr/share/wine/fonts/marlett.ttf ] || need+=(fonts-wine)
  command -v localedef > /dev/null || need+=(locales)
  # the Debian 13 root that the suite also runs in (scripts/debian13)
  command -v mmdebstrap > /dev/null || need+=(mmdebstrap)
  if [ "${1:-}" = vm32 ]; then
    command -v qemu-system-x86_64 > /dev/null || need+=(qemu-system-x86)
    command -v mke2fs > /dev/null || need+=(e2fsprogs)
  fi
  echo "${need[@]}"
}

install_missing() {
  local need
  need=$(packages_needed "${1:-}")
  if [ -n "$need" ]; then
    echo "== installing: $need"
    if [[ " $need " == *":i386 "* ]] && ! dpkg --print-foreign-architectures | grep -qx i386; then
      dpkg --add-architecture i386
    fi
    apt-get update -qq
    # shellcheck disable=SC2086
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $need > /dev/null
  fi
  # This Wine looks for its own fonts (Marlett draws the title bars' buttons)
  # under a path it cannot resolve; it also reads fontconfig's, so link them there.
  if [ -d /usr/share/wine/fonts ] && [ ! -e /usr/share/fonts/truetype/wine ]; then
    ln -s /usr/share/wine/fonts /usr/share/fonts/truetype/wine
  fi
  # Wine reads its ANSI code page from the locale: 936 needs zh_CN.
  if ! locale -a 2> /dev/null | grep -qi '^zh_CN.utf8$'; then
    localedef -i zh_CN -f UTF-8 zh_CN.UTF-8
  fi
}
