#!/bin/sh
# Installs the build into a scratch prefix and checks that the program, the
# menu entry, the metainfo and both icons land where a desktop looks for
# them, all under the same id.
# Usage: check_install.sh CMAKE BUILD_DIR PREFIX BINDIR DATADIR ID [APPSTREAMCLI]
set -eu
cmake=$1 build=$2 prefix=$3 bindir=$4 datadir=$5 id=$6 appstreamcli=${7:-}

rm -rf "$prefix"
"$cmake" --install "$build" --prefix "$prefix" >/dev/null

failed=0
fail() { echo "FAIL: $*" >&2; failed=1; }

desktop="$prefix/$datadir/applications/$id.desktop"
metainfo="$prefix/$datadir/metainfo/$id.metainfo.xml"
svg="$prefix/$datadir/icons/hicolor/scalable/apps/$id.svg"
png="$prefix/$datadir/icons/hicolor/48x48/apps/$id.png"

[ -x "$prefix/$bindir/kelvora" ] || fail "program not installed: $prefix/$bindir/kelvora"
for f in "$desktop" "$metainfo" "$svg" "$png"; do
  [ -s "$f" ] || fail "missing or empty: $f"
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
  # PNG signature, then IHDR width and height as 32-bit big-endian numbers.
  header=$(od -An -tx1 -N24 "$png" | tr -d ' \n')
  case "$header" in
    89504e470d0a1a0a????????494844520000003000000030) ;;
    *) fail "$png: not a 48x48 PNG (header $header)" ;;
  esac
  # The installed tree as a software centre reads it: the metainfo must find
  # its menu entry there.
  if [ -n "$appstreamcli" ]; then
    "$appstreamcli" validate-tree --no-net --strict "$prefix" >&2 \
      || fail "appstreamcli validate-tree $prefix"
  fi
fi

[ "$failed" -eq 0 ] && echo "installed under $prefix: program, menu entry, metainfo, icons ($id)"
exit "$failed"
