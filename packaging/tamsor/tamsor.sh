#!/bin/sh
# Starts the installed Tamsor, or tamsor-cli when called by that name, in the
# user's own folder (${XDG_DATA_HOME:-~/.local/share}/tamsor). Tamsor reads
# Tamsor.db and its texts in its working folder and rewrites rows of
# Tamsor.db at every year it loads, so the folder holds a copy of the
# package's Tamsor.db, renewed whenever the package brings another one.
set -eu
bin=$(dirname "$(readlink -f "$0")")
lib=$(cd "$bin/../lib/tamsor" && pwd)
share=$(cd "$bin/../share/tamsor" && pwd)
. "$lib/user-folder.sh"

cd "$(user_folder tamsor)"
provide_renewed "$share/Tamsor.db"
for text in "$share"/help/*.txt; do
    provide_text "$text"
done
case $(basename "$0") in
    tamsor-cli) exec "$lib/tamsor-cli" "$@" ;;
    *) exec "$lib/tamsor" ;;
esac
