# shellcheck shell=bash
# Sourced by test.sh and run.sh: installs what a fresh Debian 12 or 13 machine
# lacks. Each package is checked by the very file the scripts use from it.

# Whether this kernel runs 32-bit x86 code: some virtual machines have no
# 32-bit mode at all ("Exec format error"), and 32-bit Wine is no use there.
runs_32bit_code() {
  local elf
  elf=$(mktemp)
  # a 93-byte 32-bit ELF whose code is only exit(0): mov eax,1; xor ebx,ebx; int 0x80
  printf '\177\105\114\106\001\001\001\000\000\000\000\000\000\000\000\000\002\000\003\000\001\000\000\000\124\200\004\010\064\000\000\000\000\000\000\000\000\000\000\000\064\000\040\000\001\000'\
'\000\000\000\000\000\000\001\000\000\000\000\000\000\000\000\200\004\010\000\200\004\010\135\000\000\000\135\000\000\000\005\000\000\000\000\020\000\000\270\001\000\000\000\061\333\315\200' > "$elf"
  chmod +x "$elf"
  "$elf" 2> /dev/null
  local rc=$?
  rm -f "$elf"
  return $rc
}

# "FILE PACKAGE" lines: the package is needed while FILE is missing.
# With "vm32": also what the emulated machine for the 32-bit program needs.
package_table() {
  cat << 'EOF'
/usr/bin/make make
/usr/bin/cmake cmake
/usr/bin/g++ g++
/usr/bin/python3 python3
/usr/include/gtest/gtest.h libgtest-dev
/usr/include/benchmark/benchmark.h libbenchmark-dev
/usr/bin/i686-w64-mingw32-g++ g++-mingw-w64-i686
/usr/bin/x86_64-w64-mingw32-g++ g++-mingw-w64-x86-64
/usr/lib/wine/wine64 wine64
/usr/bin/wine-stable wine
/usr/bin/Xvfb xvfb
/usr/bin/xdotool xdotool
/usr/bin/xdpyinfo x11-utils
/usr/bin/import imagemagick
/usr/bin/convert imagemagick
/usr/share/fonts/truetype/wqy/wqy-microhei.ttc fonts-wqy-microhei
/usr/share/wine/fonts/marlett.ttf fonts-wine
/usr/share/i18n/charmaps/UTF-8.gz locales
/usr/share/i18n/locales/zh_CN locales
/usr/bin/mmdebstrap mmdebstrap
EOF
  # Wine draws the title bars' buttons with its Marlett font (fonts-wine above);
  # the Debian 13 root of scripts/debian13 is made with mmdebstrap.
  if runs_32bit_code; then echo "/usr/lib/wine/wine wine32:i386"; fi
  if [ "${1:-}" = vm32 ]; then
    echo "/usr/bin/qemu-system-x86_64 qemu-system-x86"
    echo "/usr/sbin/mke2fs e2fsprogs"
  fi
}

# Every package of the table, whatever is installed (the Debian 13 root's list).
packages_all() { package_table "${1:-}" | awk '{print $2}' | sort -u | tr '\n' ' '; }

packages_needed() {
  package_table "${1:-}" | while read -r file package; do
    [ -e "$file" ] || echo "$package"
  done | sort -u | tr '\n' ' '
}

install_missing() {
  local need
  need=$(packages_needed "${1:-}")
  if [ -n "${need// /}" ]; then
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
