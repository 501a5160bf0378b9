#!/bin/sh
# VIEW.SH - shows the screens of a Dinoro restaurant packet (.dnr).
# Usage: sh VIEW.SH PACKET.DNR [RESTAD|MENU1|MENU2|MAP|HOST]
# The packet is unpacked into a fresh temporary directory that is removed
# on exit; nothing else is written.

usage() {
    echo "usage: sh VIEW.SH PACKET.DNR [RESTAD|MENU1|MENU2|MAP|HOST]" >&2
    exit 1
}

if [ $# -lt 1 ] || [ $# -gt 2 ]; then
    usage
fi
packet=$1
[ -f "$packet" ] || { echo "VIEW.SH: no such packet: $packet" >&2; exit 1; }
command -v unzip >/dev/null 2>&1 || { echo "VIEW.SH: needs unzip" >&2; exit 1; }

if [ $# -eq 2 ]; then
    case $(printf '%s' "$2" | tr '[:lower:]' '[:upper:]') in
        RESTAD|MENU1|MENU2|MAP|HOST) screens=$(printf '%s' "$2" | tr '[:upper:]' '[:lower:]') ;;
        *) usage ;;
    esac
else
    screens="restad menu1 menu2 map host"
fi

dir=$(mktemp -d "${TMPDIR:-/tmp}/dnrview.XXXXXX") || exit 1
trap 'rm -rf -- "$dir"' EXIT
trap 'exit 1' HUP INT PIPE TERM

# -j: no paths from the archive, -o: no questions, -qq: quiet
unzip -j -o -qq -- "$packet" -d "$dir" || { echo "VIEW.SH: cannot unpack $packet" >&2; exit 1; }

show() {
    if command -v iconv >/dev/null 2>&1; then
        iconv -f CP437 -t UTF-8 -- "$1"
    else
        cat -- "$1"
    fi
}

for name in $screens; do
    file=
    for candidate in "$dir/$name.ans" "$dir/$(printf '%s' "$name" | tr '[:lower:]' '[:upper:]').ANS"; do
        [ -f "$candidate" ] && file=$candidate && break
    done
    printf '\033[0m\033[2J\033[1;1H'
    if [ -n "$file" ]; then
        show "$file"
    else
        echo "This packet has no $name screen."
    fi
    printf '\033[0m\033[23;1H[ENTER] '
    read -r _ || break
done
printf '\033[0m\n'
