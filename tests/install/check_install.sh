#!/bin/sh
# Installs the build into a scratch prefix and checks that the program, the
# menu entry, the metainfo, the icons in every size and the package's
# documentation land where a desktop (and Debian) looks for them, all under
# the same id, and that every screenshot the metainfo lists is one of ours.
# Usage: check_install.sh CMAKE BUILD_DIR PREFIX BINDIR DATADIR ID SCREENSHOTS_DIR [APPSTREAMCLI]
set -eu
cmake=$1 build=$2 prefix=$3 bindir=$4 datadir=$5 id=$6 screenshots=$7 appstreamcli=${8:-}

rm -rf "$prefix"
"$cmake" --install "$build" --prefix "$prefix" >/dev/null

failed=0
fail() { echo "FAIL: $*" >&2; failed=1; }

desktop="$prefix/$datadir/applications/$id.desktop"
metainfo="$prefix/$datadir/metainfo/$id.metainfo.xml"
svg="$prefix/$datadir/icons/hicolor/scalable/apps/$id.svg"
doc="$prefix/$datadir/doc/kelvora"
sizes="16 32 48 64 128 256"

[ -x "$prefix/$bindir/kelvora" ] || fail "program not installed: $prefix/$bindir/kelvora"
for f in "$desktop" "$metainfo" "$svg" "$doc/copyright" "$doc/changelog.Debian.gz"; do
  [ -s "$f" ] || fail "missing or empty: $f"
done
for size in $sizes; do
  png="$prefix/$datadir/icons/hicolor/${size}x$size/apps/$id.png"
  [ -s "$png" ] || { fail "missing or empty: $png"; continue; }
  # PNG signature, then IHDR width and height as 32-bit big-endian numbers.
  hex=$(printf '%08x' "$size")
  header=$(od -An -tx1 -N24 "$png" | tr -d ' \n')
  case "$header" in
    89504e470d0a1a0a????????49484452$hex$hex) ;;
    *) fail "$png: not a ${size}x$size PNG (header $header)" ;;
  esac
done

if [ "$failed" -eq 0 ]; then
  # The three files find each other only through the id and the program name.
  grep -qx "Icon=$id" "$desktop" || fail "$desktop: Icon is not $id"
  grep -qx "Exec=kelvora" "$desktop" || fail "$desktop: Exec is not kelvora"
  grep -q "<id>$id</id>" "$metainfo" || fail "$metainfo: id is not $id"
  grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" \
    || fail "$metainfo: launchable is not $id.desktop"
  grep -q "<binary>kelvora</binary>" "$metainfo" || fail "$metainfo: does not provide kelvora"
  grep -q "<svg" "$svg" || fail "$svg: not an SVG image"
  grep -q '<url type="homepage">https://' "$metainfo" || fail "$metainfo: no homepage"
  # Each screenshot has a caption and is a picture we keep.
  shots=$(sed -n 's|.*<image type="source">.*/\([^/<]*\)</image>.*|\1|p' "$metainfo")
  [ -n "$shots" ] || fail "$metainfo: no screenshots"
  for shot in $shots; do
    [ -s "$screenshots/$shot" ] || fail "$metainfo lists $shot, which is not in $screenshots"
  done
  [ "$(grep -c '<screenshot[ >]' "$metainfo")" -le "$(grep -c '<caption>' "$metainfo")" ] ||
    fail "$metainfo: a screenshot without a caption"
  gzip -t "$doc/changelog.Debian.gz" || fail "$doc/changelog.Debian.gz: not gzip"
  gzip -dc "$doc/changelog.Debian.gz" | head -n 1 | grep -q '^kelvora (' ||
    fail "$doc/changelog.Debian.gz: not a Debian changelog of kelvora"
  # The installed tree as a software centre reads it: the metainfo must find
  # its menu entry there.
  if [ -n "$appstreamcli" ]; then
    "$appstreamcli" validate-tree --no-net --strict "$prefix" >&2 \
      || fail "appstreamcli validate-tree $prefix"
  fi
fi

[ "$failed" -eq 0 ] && echo "installed under $prefix: program, menu entry, metainfo, icons in $sizes px, copyright, changelog ($id)"
exit "$failed"
