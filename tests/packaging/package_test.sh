#!/usr/bin/env bash
# Makes the Debian package from the build tree it is given, unpacks it into a scratch root with
# dpkg -x and checks its control fields, its file list, the desktop entry and metadata, and that
# the unpacked program answers --version without touching the user's data.
# Usage: package_test.sh BUILD_DIR SCRATCH_DIR VERSION APP_ID
set -euo pipefail
build=$1 scratch=$2 version=$3 appid=$4

fail() {
    echo "package test: $*" >&2
    exit 1
}

rm -rf "$scratch"
mkdir -p "$scratch/out" "$scratch/root" "$scratch/home"
if ! cpack --config "$build/CPackConfig.cmake" -G DEB -B "$scratch/out" >"$scratch/cpack.log" 2>&1; then
    cat "$scratch/cpack.log" >&2
    fail "cpack failed"
fi

deb="$scratch/out/corvella_${version}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || fail "expected $deb, made: $(ls "$scratch/out")"

[ "$(dpkg-deb -f "$deb" Package)" = corvella ] || fail "wrong package name"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "wrong version"
depends=$(dpkg-deb -f "$deb" Depends)
for needed in libqt6core6 libqt6widgets6 libqt6printsupport6 libsqlite3-0 \
    qt6-translations-l10n qt6-image-formats-plugins; do
    grep -Eq "(^|, )$needed( |,|$)" <<<"$depends" || fail "Depends lacks $needed: $depends"
done
owners=$(dpkg-deb -c "$deb" | awk '$2 != "root/root"')
[ -z "$owners" ] || fail "entries not owned by root: $owners"

dpkg -x "$deb" "$scratch/root"
cd "$scratch/root"
expected="./usr/bin/corvella
./usr/share/applications/$appid.desktop
./usr/share/doc/corvella/manual.md
./usr/share/icons/hicolor/256x256/apps/corvella.png
./usr/share/icons/hicolor/scalable/apps/corvella.svg
./usr/share/metainfo/$appid.metainfo.xml"
files=$(find . -type f | LC_ALL=C sort)
[ "$files" = "$expected" ] || fail "file list differs:
$(diff <(echo "$expected") <(echo "$files"))"
[ -x usr/bin/corvella ] || fail "the program is not executable"

desktop=usr/share/applications/$appid.desktop
problems=$(desktop-file-validate "$desktop" | grep -v ': hint: ' || true)
[ -z "$problems" ] || fail "desktop entry not valid: $problems"
grep -qx 'Exec=corvella' "$desktop" || fail "desktop entry does not start corvella"
grep -qx 'Icon=corvella' "$desktop" || fail "desktop entry names another icon"
metainfo=usr/share/metainfo/$appid.metainfo.xml
verdict=$(appstreamcli validate --no-net "$metainfo") || fail "metainfo not valid: $verdict"
grep -q "<launchable type=\"desktop-id\">$appid.desktop</launchable>" "$metainfo" ||
    fail "metainfo names another desktop entry"

# The PNG header holds width and height as two big-endian 32-bit numbers from byte 16.
size=$(od -An -tx1 -j16 -N8 usr/share/icons/hicolor/256x256/apps/corvella.png | tr -d ' \n')
[ "$size" = 0000010000000100 ] || fail "the PNG icon is not 256x256 ($size)"

output=$(HOME="$scratch/home" XDG_DATA_HOME="$scratch/home/data" \
    XDG_CONFIG_HOME="$scratch/home/config" QT_QPA_PLATFORM=offscreen \
    usr/bin/corvella --version) || fail "corvella --version failed"
[ "$output" = "Corvella $version" ] || fail "corvella --version printed: $output"
[ -z "$(ls -A "$scratch/home")" ] || fail "corvella --version wrote into the home folder"
echo "package test: $deb checked"
