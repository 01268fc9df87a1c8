#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes the Debian package from the build tree it is given, runs Debian's checker lintian on it
# (no error, no warning), unpacks it into a scratch root with dpkg -x and checks its control
# fields, its file list, the desktop entry and metadata, the manual pages, the hardening of the
# program's binary (FORTIFIED: whether the tree was built with _FORTIFY_SOURCE, which an
# optimised build without sanitizers is), and that the unpacked program answers --version and
# --help without a display and without touching the user's data.
# Usage: package_test.sh BUILD_DIR SCRATCH_DIR VERSION APP_ID FORTIFIED
set -euo pipefail
build=$1 scratch=$2 version=$3 appid=$4 fortified=$5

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
    qt6-translations-l10n qt6-image-formats-plugins fonts-dejavu-core fonts-liberation2 \
    fonts-comic-neue; do
    grep -Eq "(^|, )$needed( |,|$)" <<<"$depends" || fail "Depends lacks $needed: $depends"
done
owners=$(dpkg-deb -c "$deb" | awk '$2 != "root/root"')
[ -z "$owners" ] || fail "entries not owned by root: $owners"

# Informational tags are shown but accepted (the README names those that stay).
if ! lintian --fail-on error,warning --display-info "$deb" >"$scratch/lintian.log" 2>&1; then
    cat "$scratch/lintian.log" >&2
    fail "lintian found errors or warnings"
fi
grep -v '^running with root privileges' "$scratch/lintian.log" || true

dpkg -x "$deb" "$scratch/root"
cd "$scratch/root"
expected="./usr/bin/corvella
./usr/share/applications/$appid.desktop
./usr/share/doc/corvella/changelog.gz
./usr/share/doc/corvella/copyright
./usr/share/doc/corvella/manual.md
./usr/share/icons/hicolor/256x256/apps/corvella.png
./usr/share/icons/hicolor/scalable/apps/corvella.svg
./usr/share/man/it/man1/corvella.1.gz
./usr/share/man/man1/corvella.1.gz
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

# Debian's hardening, read from the binary: position-independent, full RELRO (the GNU_RELRO
# segment and BIND_NOW), the stack protector, and fortified functions where built with them.
program=usr/bin/corvella
[ "$(readelf -h "$program" | awk '$1 == "Type:" { print $2 }')" = DYN ] ||
    fail "the program is not position-independent"
dynamic=$(readelf -dW "$program")
grep -Eq '\(FLAGS_1\).* PIE' <<<"$dynamic" || fail "the program is not marked PIE"
# (Outputs are read whole first: grep -q ending a pipe early would fail it under pipefail.)
segments=$(readelf -lW "$program")
grep -q GNU_RELRO <<<"$segments" || fail "the program has no RELRO segment"
grep -Eq '\(FLAGS\).*BIND_NOW|\(FLAGS_1\).* NOW' <<<"$dynamic" ||
    fail "the program is not linked with BIND_NOW (partial RELRO only)"
symbols=$(readelf --dyn-syms -W "$program" | awk '{ print $8 }')
grep -q '^__stack_chk_fail' <<<"$symbols" || fail "the program has no stack protector"
if [ "$fortified" = ON ]; then
    grep -Eq '^__[a-z0-9_]+_chk(@|$)' <<<"$symbols" ||
        fail "the program calls no fortified function (_FORTIFY_SOURCE missing)"
fi

# The program answers --version and --help before it needs a display.
run() {
    env -u DISPLAY -u WAYLAND_DISPLAY HOME="$scratch/home" XDG_DATA_HOME="$scratch/home/data" \
        XDG_CONFIG_HOME="$scratch/home/config" QT_QPA_PLATFORM=xcb "$program" "$@"
}
output=$(run --version) || fail "corvella --version failed"
[ "$output" = "Corvella $version" ] || fail "corvella --version printed: $output"
help=$(run --help) || fail "corvella --help failed"
[ -z "$(ls -A "$scratch/home")" ] || fail "corvella --version or --help wrote into the home folder"

# Both manual pages format without a warning and describe every option --help prints.
options=$(grep -Eo -- '--[a-z]+(-[a-z]+)*' <<<"$help" | sort -u)
for option in --folder --copy-database --version --help; do
    grep -qx -- "$option" <<<"$options" || fail "corvella --help does not describe $option"
done
for page in usr/share/man/man1/corvella.1.gz usr/share/man/it/man1/corvella.1.gz; do
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=200 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "$page: $warnings"
    text=$(LC_ALL=C.UTF-8 MANWIDTH=200 man -E UTF-8 -l "$page" 2>/dev/null)
    grep -q "Corvella $version" <<<"$text" || fail "$page does not name version $version"
    for option in $options; do
        grep -q -- "$option" <<<"$text" || fail "$page does not describe $option"
    done
done
[ "$(zcat usr/share/doc/corvella/changelog.gz | head -n 1)" = "corvella ($version) unstable; urgency=medium" ] ||
    fail "the changelog does not start with version $version"
echo "package test: $deb checked"
