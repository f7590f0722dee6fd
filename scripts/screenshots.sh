#!/usr/bin/env bash
# Makes the pictures of the user guide and the README again, from the demo
# cinema of today, into docs/guide:
#   booking.png     the booking screen with three seats selected
#   seatplan.png    the seat plan designer
#   ticket.png      the ticket printed for them
#   report.png      the first page of the Window Booking report
#   movie.png       the movie screen with a run picked
#   firststeps.png  the first steps on a new database
# Builds the program, starts it on a virtual display (Xvfb) with a new demo
# database in a temporary folder, logs in and clicks through the screens with
# xdotool, and turns the printed PDF files into pictures with pdftoppm. The
# clicks assume the 1280x800 display and the fonts of a Debian machine: look
# at every picture before committing it.
# TIRAVO_SHOTS_LANGUAGE=de makes the German guide's pictures, into docs/guide/de.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
tiravo_install "${TIRAVO_BUILD_PACKAGES[@]}" "${TIRAVO_RUN_PACKAGES[@]}" \
    xvfb xauth xdotool imagemagick poppler-utils x11-utils
tiravo_build build/release tiravo -DCMAKE_BUILD_TYPE=Release

work=$(mktemp -d)
xvfb=
app=
cleanup() {
    [ -n "$app" ] && kill "$app" 2>/dev/null
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
    [ -n "${TIRAVO_SHOTS_KEEP:-}" ] || rm -rf "$work"
}
trap cleanup EXIT
# What differs between the languages: the folder, the login's title, where
# the Masters and Reports menus sit, the Print Report key.
language=${TIRAVO_SHOTS_LANGUAGE:-en}
case "$language" in
de) out=docs/guide/de login="Bei Tiravo anmelden" masters=130 reports=308 print=alt+d ;;
*) out=docs/guide login="Please Login" masters=86 reports=228 print=alt+p ;;
esac

display=:$((150 + RANDOM % 100))
Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
export DISPLAY=$display
# Up when it answers; a busy machine takes longer than a second.
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.2; done
# Settings, data and prints of this run only; every print goes to a PDF file.
# The pictures show the texts of their language, whatever the desktop speaks.
export LANGUAGE=$language
export XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data TIRAVO_PRINT_DIR=$work/prints
# The demo's cashiers get passwords of their own; ADMIN takes this one.
letters=ABCDEFGHJKMNPQRSTUVWXYZ
password=
for _ in 1 2 3 4 5 6 7 8; do password+=${letters:RANDOM%23:1}; done
TIRAVO_ADMIN_PASSWORD=$password build/release/bin/tiravo --database "$work/tiravo-demo.db" --demo \
    >"$work/tiravo.log" 2>&1 &
app=$!

step() { sleep "${2:-1}"; }
click() { xdotool mousemove "$1" "$2" click 1; step "${3:-1}"; }
shot() { xdotool mousemove 640 795; step 0.5; import -window root "$1"; }

xdotool search --sync --name "Tiravo - Demo" >/dev/null
xdotool key Return
xdotool search --sync --name "$login" >/dev/null
step 1
xdotool type ADMIN
xdotool key Tab
xdotool type "$password"
xdotool key Return
step 2

# The booking screen of SCREEN 1, its last show of today (always listed),
# three seats chosen by typing the count.
xdotool key alt+b
step 0.5
xdotool key Return
step 3
click 406 91 0.5
xdotool key End Return
step 2
click 885 60 0.3
xdotool key ctrl+a
xdotool type 3
step 1
shot "$work/booking.png"
click 978 60
xdotool key Return # Book Seat(s): paid in cash, the default
step 3
xdotool key Return # Confirmed
step 1
click 1096 86 # Exit

# The seat plan designer: SCREEN 2, class SILVER.
click "$masters" 8 0.7
click $((masters + 14)) 73 2
click 218 61 0.5
xdotool key Down Return
step 1
click 513 61 0.5
xdotool key Return
step 2
shot "$work/seatplan.png"
click 1227 61

# The movie screen with its first run picked from the list.
xdotool key alt+m Up Return
step 2
click 600 226
shot "$work/movie.png"
xdotool key F8
step 1

# The Window Booking report of the last seven days, printed.
click "$reports" 8 0.7
click $((reports + 52)) 53 2
click 640 321 0.5 # the report screen's title: its keys go to it
xdotool key "$print"
step 8

kill "$app"
wait "$app" 2>/dev/null || true
app=

# A new database: ADMIN is told that there is no hall, then sees the first steps.
TIRAVO_ADMIN_PASSWORD=$password build/release/bin/tiravo --database "$work/new.db" --create \
    >>"$work/tiravo.log" 2>&1 &
app=$!
xdotool search --sync --name "$login" >/dev/null
step 1
xdotool type ADMIN
xdotool key Tab
xdotool type "$password"
xdotool key Return
step 2
xdotool key Return # Currently no hall configured!
step 2
shot "$work/firststeps.png"

ticket=$(ls "$work"/prints/ticket*.pdf)
report=$(ls "$work"/prints/window-*.pdf)
pdftoppm -r 150 -png -singlefile "$ticket" "$work/ticket"
pdftoppm -r 80 -f 1 -l 1 -png -singlefile "$report" "$work/report"

mkdir -p "$out"
convert "$work/booking.png" "$out/booking.png"
convert "$work/seatplan.png" -crop 1280x560+0+0 +repage "$out/seatplan.png"
convert "$work/ticket.png" -trim -bordercolor white -border 24 "$out/ticket.png"
convert "$work/report.png" "$out/report.png"
convert "$work/movie.png" "$out/movie.png"
# The checklist in the middle of the window, with a little of the backdrop.
convert "$work/firststeps.png" -gravity center -crop 620x420+0+0 +repage "$out/firststeps.png"
echo "Saved in $out: booking.png seatplan.png ticket.png report.png movie.png firststeps.png"
