#!/bin/sh
# Starts the installed Mazurel in the user's own folder
# (${XDG_DATA_HOME:-~/.local/share}/mazurel): Mazurel opens OK.db and its
# help texts in its working folder, and, installed, writes li.ini there too
# (the marker file "user-folder" beside the program tells it so). The first
# start creates a fresh OK.db unless the data is configured elsewhere; an
# existing one is the user's data and is never replaced.
set -eu
bin=$(dirname "$(readlink -f "$0")")
lib=$(cd "$bin/../lib/mazurel" && pwd)
share=$(cd "$bin/../share/mazurel" && pwd)
. "$lib/user-folder.sh"

cd "$(user_folder mazurel)"
# The clinic's data is elsewhere (a server, or another file) when
# MAZUREL_DATABASE or li.ini's [DATABASE] LOCATION names it.
data_elsewhere() {
    [ -n "$(printf %s "${MAZUREL_DATABASE:-}" | tr -d '[:space:]')" ] && return 0
    [ -f li.ini ] && awk '/^\[/ { section = ($0 == "[DATABASE]") }
        section && /^LOCATION *= *[^ ]/ { found = 1 } END { exit !found }' li.ini
}
if [ ! -e OK.db ] && ! data_elsewhere; then
    "$bin/mazurel-admin" init-db OK.db >/dev/null
fi
for text in "$share"/help/*.txt; do
    provide_text "$text"
done
provide_link skin "$share/skin"
# The menu item "Tamsor（电脑版）" looks for "tamsor" in the program folder.
provide_link tamsor "$bin/tamsor"
exec "$lib/mazurel"
