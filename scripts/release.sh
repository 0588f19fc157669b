#!/usr/bin/env bash
# Makes the release a user downloads: dist/orvexa-<version>-win32.zip with
# orvexa.exe, 使用说明.txt (the README's user guide for Notepad) and LICENSE,
# and dist/SHA256SUMS beside it. The exe is built from scratch out of a copy
# of the sources at another path, so the release does not depend on what
# build/ holds and each run shows again that the build does not depend on
# where it is made.
#
#   scripts/release.sh [--check-against EXE]
#
# --check-against: the release's exe must be byte for byte EXE (say, the
# test build's build/mingw32/app/orvexa.exe, built at the usual path).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
against=
if [ "${1:-}" = --check-against ]; then against=$2; fi

version=$(head -n 1 VERSION)
zip_name=orvexa-$version-win32.zip

# Every place that states the version or the copyright must say what VERSION
# and LICENSE say.
agree() {
  local bad=0 v major_minor
  major_minor=${version%.*}
  for v in $(grep -o 'orvexa-[0-9][0-9.]*-win32\.zip' README.md | sort -u); do
    [ "$v" = "$zip_name" ] || { echo "README.md names $v, VERSION says $zip_name"; bad=1; }
  done
  grep -q "orvexa-$version-win32.zip" README.md || { echo "README.md does not name $zip_name"; bad=1; }
  grep -q "name=\"Orvexa.WindowHider\" version=\"$version.0\"" app/orvexa.manifest ||
    { echo "app/orvexa.manifest's assembly version is not $version.0"; bad=1; }
  grep -q "kApplicationTitle\[\] = .* V$major_minor\";" app/Unit1.cpp ||
    { echo "the window title in app/Unit1.cpp does not end in V$major_minor"; bad=1; }
  local copyright
  copyright=$(grep -m1 '^Copyright' LICENSE)
  grep -qF "\"LegalCopyright\", \"$copyright\"" app/orvexa.rc ||
    { echo "app/orvexa.rc's LegalCopyright is not LICENSE's \"$copyright\""; bad=1; }
  return $bad
}
agree || { echo "release.sh: the version or copyright disagree (see above)"; exit 1; }

if [ -n "$(git status --porcelain 2> /dev/null)" ]; then
  echo "note: the working tree has changes not committed; this release is not of one commit"
fi

# The copy: the files of the working tree, without builds, releases or git.
work=$root/build/release
src=$work/orvexa-$version
rm -rf "$work"
mkdir -p "$src"
tar -c --exclude=./build --exclude=./dist --exclude=./.git . | tar -x -C "$src"
(cd "$src" && cmake --preset mingw32 > "$work/build.log" &&
  cmake --build --preset mingw32 -j "$(nproc)" --target orvexa >> "$work/build.log") ||
  { echo "release.sh: the build failed, see $work/build.log"; exit 1; }
exe=$src/build/mingw32/app/orvexa.exe
scripts/check-exe.sh "$exe" > "$work/check-exe.log" || { cat "$work/check-exe.log"; exit 1; }
if ! grep -q 'for Windows XP and later' "$work/check-exe.log"; then
  # The user guide promises XP: only Debian 12's toolchain makes such an exe.
  echo "release.sh: this toolchain's exe needs a newer Windows than XP ($(grep -o 'for Windows [^ ]*' "$work/check-exe.log")): no zip made; releases are made on Debian 12"
  [ -n "$against" ] || exit 1
  skip_zip=1
fi

if [ -z "${skip_zip:-}" ]; then
  stage=$work/files
  mkdir -p "$stage"
  python3 scripts/readme-usage.py README.md "$stage/使用说明.txt"
  sed 's/$/\r/' LICENSE > "$stage/LICENSE"  # Notepad before Windows 10 needs CRLF
  rm -rf dist
  mkdir dist
  python3 scripts/make-zip.py "dist/$zip_name" orvexa.exe="$exe" 使用说明.txt="$stage/使用说明.txt" LICENSE="$stage/LICENSE"
  (cd dist && sha256sum "$zip_name" > SHA256SUMS)
  echo "release: dist/$zip_name ($(stat -c %s "dist/$zip_name") bytes), dist/SHA256SUMS: $(cut -c1-16 dist/SHA256SUMS)…"
fi

if [ -n "$against" ]; then
  if cmp -s "$exe" "$against"; then
    echo "reproducible: orvexa.exe built at $src is byte for byte $against (sha256 $(sha256sum "$exe" | cut -c1-16)…)"
  else
    echo "NOT reproducible: orvexa.exe built at $src differs from $against ($(cmp "$exe" "$against" | head -n 1))"
    exit 1
  fi
fi
