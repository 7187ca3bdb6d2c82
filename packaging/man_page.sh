#!/bin/sh
# Writes a program's manual page from its own --help and --version with help2man, adds the
# sections written by hand in INCLUDE, and compresses it as Debian keeps manual pages. The
# page is dated by the release, so building it again gives the same bytes.
#
#   man_page.sh HELP2MAN PROGRAM SECTION SUMMARY INCLUDE RELEASE_DATE OUTPUT.gz
set -eu
help2man=$1 program=$2 section=$3 summary=$4 include=$5 release_date=$6 output=$7

SOURCE_DATE_EPOCH=$(date -u -d "$release_date" +%s)
export SOURCE_DATE_EPOCH
"$help2man" --no-info --section="$section" --name="$summary" \
    --include="$include" --output="$output.page" "$program"
gzip -9 -n -c "$output.page" >"$output"
rm -f "$output.page"
