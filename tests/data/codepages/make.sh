#!/usr/bin/env bash
# Writes the upper halves of the DOS code pages as glibc's iconv converts them, one table per page:
#   bash tests/data/codepages/make.sh   (from the top of the source tree)
# Each line: the DOS byte, its Unicode code point, and its Windows-1252 byte ("--" when iconv finds none).
# The tables are committed: the code page test compares the program's own tables with them.
set -euo pipefail
cd "$(dirname "$0")"
for page in 437 850 860; do
  {
    echo "# CP$page bytes 80-FF as iconv (glibc $(ldd --version | sed -n '1s/.* //p')) converts them, made by make.sh here"
    echo "# byte unicode windows-1252"
    for b in $(seq 128 255); do
      hex=$(printf '%02X' "$b")
      u=$(printf "\\x$hex" | iconv -f "CP$page" -t UTF-32BE | od -An -tx1 | tr -d ' \n' | sed 's/^0*//' | tr a-f A-F)
      w=$(printf "\\x$hex" | iconv -f "CP$page" -t CP1252 2>/dev/null | od -An -tx1 | tr -d ' \n' | tr a-f A-F || true)
      printf '%s U+%04X %s\n' "$hex" "0x$u" "${w:---}"
    done
  } > "cp$page.txt"
done
