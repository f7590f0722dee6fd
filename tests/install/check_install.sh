#!/usr/bin/env bash
# Installs a build tree into a temporary prefix and checks it as a desktop
# uses it: both validators pass, every file is in its place, and the program
# started by its desktop entry finds its templates and keeps its database in
# the user's data folder, not beside the program. The tree is first brought to
# what ./run leaves: only the program's target built, so that an install right
# after ./run works.
# Usage: check_install.sh BUILD_DIR
set -euo pipefail
build=$1
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
prefix=$root/prefix
id=org.tiravo.Tiravo

# What the installation takes from the build tree besides the program is made
# again by building the program's target alone, as ./run does.
rm -rf "$build/data/icons"
cmake --build "$build" --target tiravo >/dev/null
cmake --install "$build" --prefix "$prefix" >/dev/null
desktop=$prefix/share/applications/$id.desktop
desktop-file-validate "$desktop"
appstreamcli validate --no-net "$prefix/share/metainfo/$id.metainfo.xml"

for file in bin/tiravo share/tiravo/ticket.rpt share/tiravo/general.rpt \
    share/tiravo/cancel.rpt share/tiravo/shift.rpt share/icons/hicolor/scalable/apps/$id.svg \
    share/icons/hicolor/16x16/apps/$id.png share/icons/hicolor/48x48/apps/$id.png \
    share/icons/hicolor/256x256/apps/$id.png share/doc/tiravo/postgresql.md \
    share/doc/tiravo/telephone-interface.md share/doc/tiravo/README.md; do
    [ -f "$prefix/$file" ] || { echo "not installed: $file"; exit 1; }
done

# Started as the desktop starts it, by a user of its own; it makes a new
# database and waits at the login until it is stopped.
command=$(sed -n 's/^Exec=//p' "$desktop")
home=$root/home
mkdir -p "$home"
set +e
env HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" \
    QT_QPA_PLATFORM=offscreen TIRAVO_ADMIN_PASSWORD=INSTALLED timeout 10 $command
code=$?
set -e
[ "$code" -eq 124 ] || { echo "the installed program ended by itself, with $code"; exit 1; }
[ -f "$home/data/tiravo/tiravo.db" ] || { echo "no database in the user's data folder"; exit 1; }
[ ! -e "$prefix/bin/tiravo.db" ] || { echo "a database beside the installed program"; exit 1; }
# On a German desktop it speaks German: a database that is not there is
# refused on the terminal in German before the message box waits.
set +e
env HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" LANGUAGE=de \
    QT_QPA_PLATFORM=offscreen timeout 10 "$prefix/bin/tiravo" --database "$root/missing.db" \
    2>"$root/german.txt"
set -e
grep -q "kann nicht geöffnet werden: sie existiert nicht" "$root/german.txt" ||
    { echo "not German on a German desktop:"; cat "$root/german.txt"; exit 1; }
# A message that names a page names the installed one: a counter's role on a
# database without tables is told to see the PostgreSQL page.
[ -n "${TIRAVO_TEST_PG:-}" ] || { echo "TIRAVO_TEST_PG is not set: run the tests through ./test"; exit 1; }
counter=$(sed 's|//[^@]*@|//t_install_counter@|; s|/[^/]*$|/t_install_docs|' <<<"$TIRAVO_TEST_PG")
psql -X -q -d "$TIRAVO_TEST_PG" -v ON_ERROR_STOP=1 \
    -c 'drop database if exists t_install_docs' -c 'drop role if exists t_install_counter' \
    -c 'create role t_install_counter login' -c 'create database t_install_docs' >/dev/null
set +e
env HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" LANGUAGE=en \
    QT_QPA_PLATFORM=offscreen timeout 10 "$prefix/bin/tiravo" \
    --database "$counter" 2>"$root/docs.txt"
set -e
psql -X -q -d "$TIRAVO_TEST_PG" -c 'drop database t_install_docs' -c 'drop role t_install_counter' >/dev/null
page=$prefix/share/doc/tiravo/postgresql.md
grep -qF "(see $page)" "$root/docs.txt" && [ -f "$page" ] ||
    { echo "the message names no installed page:"; cat "$root/docs.txt"; exit 1; }
echo "The install tree passed."
