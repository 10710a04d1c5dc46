#!/usr/bin/env bash
# Installs the program into a scratch root as a distribution would, checks the
# desktop entry, the AppStream metadata and the icons with the desktop's own
# validators, the manual page and the licence, then builds the Debian package,
# checks its control fields and has lintian find no error in it.
#
#   test_install.sh <cmake> <cpack> <build-dir> <version> <app-id> "<icon sizes>"
set -euo pipefail
cmake=$1 cpack=$2 build=$3 version=$4 app_id=$5
read -r -a icon_sizes <<<"$6"

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
expect_equal() { [ "$2" = "$3" ] || fail "$1: expected '$3', got '$2'"; }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# What gets installed must exist: build it (nothing happens when it is current).
"$cmake" --build "$build" --target orlavo orlavo_icons orlavo_docs >"$scratch/build.log" 2>&1 ||
  { cat "$scratch/build.log" >&2; echo "FAIL: build" >&2; exit 1; }

root=$scratch/root
DESTDIR=$root "$cmake" --install "$build" --prefix /usr >"$scratch/install.log"

desktop=$root/usr/share/applications/$app_id.desktop
metainfo=$root/usr/share/metainfo/$app_id.metainfo.xml
[ -x "$root/usr/bin/orlavo" ] || fail "usr/bin/orlavo is not an installed executable"
[ -f "$desktop" ] || fail "no desktop entry at ${desktop#"$root"}"
[ -f "$metainfo" ] || fail "no AppStream metadata at ${metainfo#"$root"}"

# --- desktop entry ---
if ! output=$(desktop-file-validate "$desktop" 2>&1) || [ -n "$output" ]; then
  fail "desktop-file-validate: $output"
fi
entry() { sed -n "s/^$1=//p" "$desktop"; }
expect_equal "Name" "$(entry Name)" "Orlavo"
# One file at a time, as a path: file managers offer it to open JPEG files.
expect_equal "Exec" "$(entry Exec)" "orlavo %f"
expect_equal "MimeType" "$(entry MimeType)" "image/jpeg;"
expect_equal "Icon" "$(entry Icon)" "$app_id"
expect_equal "Categories" "$(entry Categories)" "Graphics;Viewer;"
expect_equal "Terminal" "$(entry Terminal)" "false"
[ -n "$(entry Comment)" ] || fail "the desktop entry has no Comment"

# --- AppStream: the metadata file, then the whole installed tree ---
if ! output=$(appstreamcli validate --no-net --no-color "$metainfo" 2>&1); then
  fail "appstreamcli validate: $output"
fi
if ! output=$(appstreamcli validate-tree --no-net --no-color "$root" 2>&1); then
  fail "appstreamcli validate-tree: $output"
fi
grep -q "<release version=\"$version\"" "$metainfo" || fail "metainfo has no release $version"
grep -q '<screenshot type="default">' "$metainfo" || fail "metainfo has no screenshot"
grep -q '<mediatype>image/jpeg</mediatype>' "$metainfo" || fail "metainfo does not name the type it opens"
grep -q '<project_license>MIT</project_license>' "$metainfo" || fail "metainfo does not name the MIT licence"

# --- manual page, licence, change log ---
manual=$root/usr/share/man/man1/orlavo.1.gz
if [ ! -f "$manual" ]; then
  fail "no manual page at ${manual#"$root"}"
else
  for section in NAME SYNOPSIS DESCRIPTION OPTIONS KEYS FILES "EXIT STATUS" "SEE ALSO"; do
    zcat "$manual" | grep -Eq "^\.SH \"?$section\"?$" || fail "the manual page has no $section section"
  done
  if ! output=$(zcat "$manual" | LC_ALL=C.UTF-8 groff -man -Tutf8 -ww -z 2>&1) || [ -n "$output" ]; then
    fail "groff finds fault with the manual page: $output"
  fi
fi
copyright=$root/usr/share/doc/orlavo/copyright
if [ ! -f "$copyright" ]; then
  fail "no copyright file at ${copyright#"$root"}"
else
  grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' "$copyright" ||
    fail "the copyright file is not in the machine-readable format"
  grep -q '^License: MIT' "$copyright" || fail "the copyright file does not name the MIT licence"
  grep -q '2026 The Orlavo developers' "$copyright" || fail "the copyright file does not name the holders"
fi
[ -f "$root/usr/share/doc/orlavo/changelog.gz" ] || fail "no change log"

# --- icons: a PNG of the right pixel size in every size folder ---
png_size() {
  # Width and height are the big-endian words at bytes 16 and 20 of the header.
  local bytes
  bytes=$(od -An -tu1 -j16 -N8 "$1" | tr -s ' \n' ' ')
  read -r w0 w1 w2 w3 h0 h1 h2 h3 <<<"$bytes"
  echo "$(((w0 << 24) | (w1 << 16) | (w2 << 8) | w3))x$(((h0 << 24) | (h1 << 16) | (h2 << 8) | h3))"
}
for size in "${icon_sizes[@]}"; do
  icon=$root/usr/share/icons/hicolor/${size}x${size}/apps/$app_id.png
  if [ ! -f "$icon" ]; then
    fail "no ${size}x${size} icon"
    continue
  fi
  expect_equal "PNG signature of the ${size}x${size} icon" "$(od -An -tx1 -N8 "$icon" | tr -d ' \n')" "89504e470d0a1a0a"
  expect_equal "pixel size of the ${size}x${size} icon" "$(png_size "$icon")" "${size}x${size}"
done

# --- the Debian package ---
"$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/package" >"$scratch/cpack.log" 2>&1 ||
  { cat "$scratch/cpack.log" >&2; echo "FAIL: cpack" >&2; exit 1; }
arch=$(dpkg --print-architecture)
deb=$scratch/package/orlavo_${version}_${arch}.deb
if [ ! -f "$deb" ]; then
  fail "cpack made no ${deb##*/}: $(ls "$scratch/package")"
else
  field() { dpkg-deb -f "$deb" "$1"; }
  expect_equal "Package" "$(field Package)" "orlavo"
  expect_equal "Version" "$(field Version)" "$version"
  expect_equal "Architecture" "$(field Architecture)" "$arch"
  expect_equal "Section" "$(field Section)" "graphics"
  [ -n "$(field Maintainer)" ] || fail "the package has no Maintainer"
  [ -n "$(field Description)" ] || fail "the package has no Description"
  depends=$(field Depends)
  for needed in libqt6widgets6 libqt6gui6 libjpeg62-turbo libc6 fonts-liberation2 fonts-dejavu-core; do
    grep -Eq "(^|, )$needed( |,|$)" <<<"$depends" || fail "Depends lacks $needed: $depends"
  done
  # The package holds what the scratch install holds, under the same paths.
  packaged=$(dpkg-deb -c "$deb" | awk '{print $NF}' | sed 's|^\./|/|' | grep -v '/$' | sort)
  installed=$(cd "$root" && find . -type f | sed 's|^\./|/|' | sort)
  expect_equal "packaged files" "$packaged" "$installed"

  lintian_output=$(lintian --no-tag-display-limit "$deb" 2>&1 | grep -v 'running with root privileges' || true)
  grep -q '^E: ' <<<"$lintian_output" && fail "lintian finds errors: $lintian_output"
  grep -q '^W: ' <<<"$lintian_output" && fail "lintian warns: $lintian_output"
fi

if ((failures)); then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "install, validators and package: all checks passed"
