#!/usr/bin/env bash
# The Debian package: builds it from the build tree, unpacks it into a
# temporary root, checks what it declares and ships, validates the desktop
# entry and the AppStream description, and starts the unpacked program with
# an empty home folder: its first start must make the user's data folder
# from the package and open the default account set in it.
#
#   test-package.sh BUILD_DIR
set -euo pipefail

build=$(cd "${1:?usage: test-package.sh BUILD_DIR}" && pwd)
fail() { echo "test-package: $*" >&2; exit 1; }
for tool in cpack dpkg-deb dpkg-shlibdeps desktop-file-validate appstreamcli pdftotext lintian man; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/setup installs it)"
done

work=$(mktemp -d /tmp/lanxu-package.XXXXXX)
trap 'rm -rf "$work"' EXIT

# The package goes to the test's own folder, not beside a developer's one.
(cd "$build" && cpack -G DEB -B "$work/out" >"$work/cpack.log" 2>&1) \
  || { cat "$work/cpack.log" >&2; fail "cpack failed"; }
version=$(sed -n 's/^#define LANXU_VERSION "\(.*\)"/\1/p' "$build/src/core/buildinfo.h")
deb="$work/out/lanxu_${version}-1_amd64.deb"
[ -f "$deb" ] || fail "no $(basename "$deb") in: $(ls "$work/out")"

depends=$(dpkg-deb -f "$deb" Depends)
# Computed from the executable's libraries, plus what is only loaded at run time.
for dep in libqt6widgets6 libqt6printsupport6 libqt6sql6 libsodium23 libxlsxwriter libc6 \
           libqt6sql6-sqlite qt6-qpa-plugins fonts-noto-cjk qt6-translations-l10n; do
  [[ "$depends" == *"$dep"* ]] || fail "Depends lacks $dep: $depends"
done

root="$work/root"
dpkg-deb -x "$deb" "$root"
share="$root/usr/share"
id=com.lanxu.jxc
[ ! -e "$root/usr/share/lanxu/data/默认账套.MDB" ] || fail "the package ships demo books dated the day it was built"
for f in usr/bin/lanxu usr/share/lanxu/data/lxSale.MDB \
         usr/share/lanxu/data/MultiDB.MDB usr/share/lanxu/Help.html \
         "usr/share/applications/$id.desktop" "usr/share/metainfo/$id.metainfo.xml" \
         "usr/share/icons/hicolor/scalable/apps/$id.svg" "usr/share/icons/hicolor/256x256/apps/$id.png"; do
  [ -s "$root/$f" ] || fail "the package lacks $f"
done
# Every template of the source tree is shipped.
for t in "$(dirname "$0")/../../resources/stage/Reports/"*.fr3; do
  [ -s "$share/lanxu/Reports/$(basename "$t")" ] || fail "the package lacks Reports/$(basename "$t")"
done
file "$share/icons/hicolor/256x256/apps/$id.png" | grep -q "PNG image data, 256 x 256" \
  || fail "the icon is no 256 px PNG: $(file "$share/icons/hicolor/256x256/apps/$id.png")"
grep -q "<path fill=\"#ffffff\"" "$share/icons/hicolor/scalable/apps/$id.svg" || fail "the SVG icon has no mark"

# Debian's own checks: no error (the warnings left are in the README).
lintian --fail-on error "$deb" >"$work/lintian.log" 2>&1 || { cat "$work/lintian.log" >&2; fail "lintian finds errors"; }
for f in usr/share/doc/lanxu/copyright usr/share/doc/lanxu/changelog.Debian.gz usr/share/man/man1/lanxu.1.gz; do
  [ -s "$root/$f" ] || fail "the package lacks $f"
done
grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' "$root/usr/share/doc/lanxu/copyright" \
  || fail "the copyright file is not machine-readable"
man -l "$root/usr/share/man/man1/lanxu.1.gz" 2>/dev/null | grep -q -- "--check" || fail "the manual page lacks --check"
man -l "$root/usr/share/man/man1/lanxu.1.gz" 2>/dev/null | grep -q "local/share/lanxu" || fail "the manual page does not say where the books are"

desktop-file-validate "$share/applications/$id.desktop" || fail "desktop entry not valid"
grep -qx "Icon=$id" "$share/applications/$id.desktop" || fail "desktop entry names another icon"
appstreamcli validate --no-net "$share/metainfo/$id.metainfo.xml" || fail "AppStream description not valid"

# First start of the installed program by a user who never ran it.
home="$work/home"
mkdir -p "$home"
export HOME="$home"
unset XDG_DATA_HOME
export QT_QPA_PLATFORM=offscreen
"$root/usr/bin/lanxu" --version | grep -qx "岚序进销存精简版 $version" || fail "--version says: $("$root/usr/bin/lanxu" --version)"
# Read whole first: grep -q leaving early would break the pipe under pipefail.
help=$("$root/usr/bin/lanxu" --help) || fail "--help failed"
grep -q -- "--home <DIR>" <<<"$help" || fail "--help lacks --home"
# The demo books are made on the first start, dated up to that day: the
# first demo shipment is of nineteen days before.
shipment="SX.$(date -d '19 days ago' +%Y%m%d)-00001"
"$root/usr/bin/lanxu" --report btSXCH --bill "$shipment" --pdf "$work/bill.pdf" \
  || fail "the installed program could not print a bill of the default set"
books="$home/.local/share/lanxu"
for f in "data/默认账套.MDB" data/lxSale.MDB data/MultiDB.MDB Reports/销售出货.fr3 Help.html; do
  [ -s "$books/$f" ] || fail "the first start did not copy $f into $books"
done
for d in GridDB Backup; do
  [ -d "$books/$d" ] || fail "the first start did not make $books/$d"
done
pdftotext "$work/bill.pdf" - | grep -q "$shipment" || fail "the printed bill lacks its number"
echo "test-package: $(basename "$deb") installs, validates and starts"
