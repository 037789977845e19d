#!/usr/bin/env bash
# Installs the build into a scratch prefix and packages it as a .deb, then checks that both
# hold the program and a man page that renders without a warning.
set -euo pipefail
build=$1
editing=$2  # with-libedit or without-libedit
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$scratch/prefix" >/dev/null
program=$scratch/prefix/bin/symtab
page=$scratch/prefix/share/man/man1/symtab.1
[ -x "$program" ] || fail "no $program"
[ -f "$page" ] || fail "no $page"
version=$("$program" --version)
[[ $version =~ ^symtab\ [0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "version line: $version"
grep -q "^\.TH SYMTAB 1 .*\"${version}\"" "$page" || fail "the man page does not name $version"
# The changelog has a dated section for this version, and the man page carries that date.
changelog=$(dirname "$0")/../CHANGELOG.md
released=$(sed -n "s/^## \[${version#symtab }\] - \([0-9-]*\)$/\1/p" "$changelog")
[ -n "$released" ] || fail "CHANGELOG.md has no dated section for $version"
grep -q "^\.TH SYMTAB 1 \"$released\"" "$page" || fail "the man page is not dated $released"

warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
[ -z "$warnings" ] || fail "man page warnings: $warnings"
rendered=$(MANWIDTH=80 man -l "$page" 2>/dev/null)
widest=$(LC_ALL=C.UTF-8 wc -L <<<"$rendered")
[ "$widest" -le 80 ] || fail "the man page has a line of $widest columns at MANWIDTH=80"
for section in NAME SYNOPSIS DESCRIPTION COMMANDS "EXIT STATUS" EXAMPLES NOTES; do
    grep -q "^$section" <<<"$rendered" || fail "man page lacks $section"
done

(cd "$scratch" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/package" >/dev/null)
deb=$(find "$scratch/package" -maxdepth 1 -name '*.deb' | head -1)
[ -n "$deb" ] || fail "cpack made no .deb"
contents=$(dpkg-deb -c "$deb")
grep -q ' \./usr/bin/symtab$' <<<"$contents" || fail "the package lacks usr/bin/symtab: $contents"
grep -q ' \./usr/share/man/man1/symtab\.1' <<<"$contents" || fail "the package lacks the man page"
[ "$(dpkg-deb -f "$deb" Package)" = symtab ] || fail "package name"
[ "symtab $(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "package version, not $version"
depends=$(dpkg-deb -f "$deb" Depends)
if [ "$editing" = with-libedit ]; then
    grep -q 'libedit2' <<<"$depends" || fail "built with libedit, but the package depends on: $depends"
    "$program" --help | grep -q 'Tab completes' || fail "--help does not describe line editing"
else
    ! grep -q 'libedit' <<<"$depends" || fail "built without libedit, yet depends on: $depends"
    "$program" --help | grep -q '^Line editing: not built in' || fail "--help does not say editing is off"
fi
dpkg-deb -x "$deb" "$scratch/unpacked"
copyright=$scratch/unpacked/usr/share/doc/symtab/copyright
[ -f "$copyright" ] || fail "the package lacks usr/share/doc/symtab/copyright"
grep -q '^MIT License$' "$copyright" || fail "the copyright file does not name the MIT licence"
grep -q 'the symtab developers' "$copyright" || fail "the copyright file does not name its holders"
echo "installed and packaged: $version"
