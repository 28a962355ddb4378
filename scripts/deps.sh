#!/usr/bin/env bash
# Installs what Kelvora needs to build, test and run on Debian 12, and only
# what is missing, so running it again is cheap.
set -euo pipefail

packages=(build-essential cmake qt6-base-dev libqt6printsupport6 libbenchmark-dev fonts-dejavu-core fonts-liberation2 locales desktop-file-utils appstream xvfb xdotool xclip x11-utils openbox poppler-utils qt6-translations-l10n dbus-daemon at-spi2-core python3-pyatspi orca speech-dispatcher speech-dispatcher-espeak-ng espeak-ng pkg-config libminizip-dev libreoffice-calc-nogui bubblewrap gnumeric python3-openpyxl "$@")

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
# The tests read and write numbers under a Czech locale too.
need_locale=0
locale -a 2>/dev/null | grep -qi '^cs_CZ\.utf-\?8$' || need_locale=1

[ ${#missing[@]} -eq 0 ] && [ "$need_locale" -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  sudo=()
elif command -v sudo >/dev/null; then
  sudo=(sudo)
else
  echo "Missing: ${missing[*]} ${need_locale:+cs_CZ.UTF-8 locale} (run as root or install sudo)" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
if [ ${#missing[@]} -gt 0 ]; then
  "${sudo[@]}" apt-get update -qq
  "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
if [ "$need_locale" -eq 1 ]; then
  "${sudo[@]}" localedef -i cs_CZ -f UTF-8 cs_CZ.UTF-8
fi
