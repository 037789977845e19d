#!/usr/bin/env bash
# Installs the build into a scratch prefix, then packages an optimised build of the same
# sources as a .deb and checks it as Debian does: its files, the man page rendering from its
# compressed form, Debian's own checker (lintian) where it is installed, and the program's
# hardening. Run as root with SYMTAB_INSTALL_TEST_SYSTEM=1 (as CI does), it also installs the
# package on the system, finds the page with man, and removes the package again.
set -euo pipefail
build=$1
editing=$2  # with-readline or without-readline
source=$(cd "$(dirname "$0")/../.." && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# Without one of its tools the test cannot say anything: it is skipped (CTest reads status 77
# as a skip), naming what to install.
for need in file:file dpkg-deb:dpkg dpkg-shlibdeps:dpkg-dev readelf:binutils man:man-db \
    groff:groff-base zgrep:gzip; do
    if ! command -v "${need%%:*}" >/dev/null; then
        echo "SKIP: ${need%%:*} is missing (apt-get install ${need#*:})"
        exit 77
    fi
done

cmake --install "$build" --prefix "$scratch/prefix" >/dev/null
program=$scratch/prefix/bin/symtab
page=$scratch/prefix/share/man/man1/symtab.1.gz
[ -x "$program" ] || fail "no $program"
[ -f "$page" ] || fail "no $page"
version=$("$program" --version | head -n 1)
[[ $version =~ ^symtab\ [0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "version line: $version"
zgrep -q "^\.TH SYMTAB 1 .*\"${version}\"" "$page" || fail "the man page does not name $version"
# The changelog has a dated section for this version, and the man page carries that date.
released=$(sed -n "s/^## \[${version#symtab }\] - \([0-9-]*\)$/\1/p" "$source/CHANGELOG.md")
[ -n "$released" ] || fail "CHANGELOG.md has no dated section for $version"
zgrep -q "^\.TH SYMTAB 1 \"$released\"" "$page" || fail "the man page is not dated $released"

warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
[ -z "$warnings" ] || fail "man page warnings: $warnings"
rendered=$(MANWIDTH=80 man -l "$page" 2>/dev/null)
widest=$(LC_ALL=C.UTF-8 wc -L <<<"$rendered")
[ "$widest" -le 80 ] || fail "the man page has a line of $widest columns at MANWIDTH=80"
for section in NAME SYNOPSIS DESCRIPTION COMMANDS "EXIT STATUS" EXAMPLES NOTES; do
    grep -q "^$section" <<<"$rendered" || fail "man page lacks $section"
done

# The package as it is shipped: built optimised, hardened and stripped.
cmake -S "$source" -B "$scratch/release" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$scratch/release" --parallel "$(nproc)" --target symtab symtab_compressed_docs >/dev/null
packed=$(cd "$scratch/release" && cpack -G DEB -B "$scratch/package" 2>&1) || fail "cpack: $packed"
deb=$(find "$scratch/package" -maxdepth 1 -name '*.deb' | head -1)
[ -n "$deb" ] || fail "cpack made no .deb"
contents=$(dpkg-deb -c "$deb")
for file in usr/bin/symtab usr/share/man/man1/symtab.1.gz usr/share/doc/symtab/copyright \
    usr/share/doc/symtab/changelog.gz; do
    grep -q " \./$file\$" <<<"$contents" || fail "the package lacks $file: $contents"
done
[ "$(dpkg-deb -f "$deb" Package)" = symtab ] || fail "package name"
[ "symtab $(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "package version, not $version"
depends=$(dpkg-deb -f "$deb" Depends)
grep -q 'libc6 (>= ' <<<"$depends" || fail "Depends has no versioned libc6: $depends"
if [ "$editing" = with-readline ]; then
    grep -q 'libreadline8 (>= ' <<<"$depends" || fail "built with Readline, but Depends is: $depends"
    "$program" --help | grep -q 'Tab completes' || fail "--help does not describe line editing"
    "$program" --version | grep -q '^License GPLv3+' || fail "--version does not say GPL"
else
    ! grep -q 'readline' <<<"$depends" || fail "built without Readline, yet depends on: $depends"
    "$program" --help | grep -q '^Line editing: not built in' || fail "--help does not say editing is off"
fi

dpkg-deb -x "$deb" "$scratch/unpacked"
unpacked=$scratch/unpacked/usr
copyright=$unpacked/share/doc/symtab/copyright
grep -q '^MIT License$' "$copyright" || fail "the copyright file does not name the MIT licence"
grep -q 'the symtab developers' "$copyright" || fail "the copyright file does not name its holders"
if [ "$editing" = with-readline ]; then
    grep -q 'GNU General Public License' "$copyright" || fail "the copyright file does not name the GPL"
fi
MANWIDTH=80 man -l "$unpacked/share/man/man1/symtab.1.gz" 2>/dev/null | grep -q '^NAME' ||
    fail "the packaged man page does not render"
zcat "$unpacked/share/doc/symtab/changelog.gz" | head -1 | grep -q "^symtab (${version#symtab }) " ||
    fail "the packaged changelog does not start at $version"
# Characters that CMake's lists take apart on the way arrive as written in CHANGELOG.md.
released=$(sed -n '/^## \[[0-9]/,$p' "$source/CHANGELOG.md")
packaged=$(zcat "$unpacked/share/doc/symtab/changelog.gz" | grep -v '^symtab (')  # the entries' own
for char in ';' '\\'; do
    [ "$(grep -o "$char" <<<"$released" | wc -l)" = "$(grep -o "$char" <<<"$packaged" | wc -l)" ] ||
        fail "the packaged changelog does not have every $char of CHANGELOG.md"
done
# Stripped in the package, while the build tree keeps its symbols for debugging.
file "$unpacked/bin/symtab" | grep -q ', stripped' || fail "the packaged program is not stripped"
file "$scratch/release/symtab" | grep -q 'not stripped' || fail "the build tree's program is stripped"

# The packaged program carries its own C++ runtime, and with it behaves byte for byte as the
# build the other tests ran: the same script, the same output, warnings and status.
! grep -q 'libstdc++' <<<"$depends" || fail "the optimised program needs the shared libstdc++: $depends"
script=$'pear 7\nfig 2\npear 70000\nfig x\npear ?\nfig ?\nplum 12abc\nfig x\nkiwi'
# Runs program $1 on the script: its output in $2.out, its warnings and exit status in $2.err.
runScript() {
    local status=0
    "$1" <<<"$script" >"$2.out" 2>"$2.err" || status=$?
    echo "status $status" >>"$2.err"
}
runScript "$program" "$scratch/tested"
runScript "$unpacked/bin/symtab" "$scratch/packaged"
grep -q 'Found key pear with value == 70000' "$scratch/tested.out" || fail "the script did not run"
cmp -s "$scratch/tested.out" "$scratch/packaged.out" || fail "the packaged program writes other output"
cmp -s "$scratch/tested.err" "$scratch/packaged.err" || fail "the packaged program warns or ends otherwise"

# Hardened as Debian builds its packages: a position-independent executable, full RELRO with
# immediate binding, the stack protector and fortified functions.
binary=$scratch/release/symtab
readelf -h "$binary" | grep -q 'Type: *DYN' || fail "not a position-independent executable"
readelf -l "$binary" | grep -q 'GNU_RELRO' || fail "no read-only relocations"
readelf -d "$binary" | grep -Eq 'BIND_NOW|FLAGS_1.*NOW' || fail "no immediate binding"
symbols=$(readelf --dyn-syms -W "$binary")
grep -q '__stack_chk_fail' <<<"$symbols" || fail "no stack protector"
grep -Eq '__[a-z]+_chk' <<<"$(grep -v __stack_chk_fail <<<"$symbols")" || fail "no fortified functions"

if command -v lintian >/dev/null; then
    # Every tag counts, information ones (shown only with --display-info) and pedantic ones.
    tags=$(lintian --display-info --pedantic "$deb" 2>&1 | grep -v '^running with root privileges' || true)
    [ -z "$tags" ] || fail "lintian: $tags"
fi

if [ "$(id -u)" = 0 ] && [ "${SYMTAB_INSTALL_TEST_SYSTEM:-}" = 1 ]; then
    dpkg -i "$deb" >/dev/null
    found=$(man -w symtab 2>/dev/null || true)
    installed=$(symtab --version | head -n 1)
    dpkg -r symtab >/dev/null
    [ "$found" = /usr/share/man/man1/symtab.1.gz ] || fail "man symtab finds [$found]"
    [ "$installed" = "$version" ] || fail "the installed program says $installed"
    ! dpkg -s symtab >/dev/null 2>&1 || fail "the package is still installed"
fi
echo "installed and packaged: $version"
