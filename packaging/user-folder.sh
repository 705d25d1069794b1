# Shell functions of the launchers /usr/bin/mazurel and /usr/bin/tamsor
# (sourced, not run). An installed program lies in /usr/lib/NAME, which its
# users cannot write, while it opens its database and texts in its working
# folder and writes them there. Its launcher therefore gives each user a
# folder of their own, ${XDG_DATA_HOME:-~/.local/share}/NAME, fills in what
# the package brings and starts the program there.
#
# What the launcher puts into the folder, and when:
#   - texts of the package (help files): copied when absent; renewed when the
#     package brings another version and the copy is still the one the
#     launcher made (nobody has changed it). A text the user changed is kept.
#   - files the program rewrites itself and no user writes (Tamsor.db):
#     renewed whenever the package brings another one.
#   - links to what the package keeps read-only (the skin folder, Tamsor).
# Everything else in the folder (OK.db, li.ini) belongs to the user and is
# never touched.
#
# The launcher remembers the checksum of every copy it made in the file
# .packaged-files of the folder ("checksum<TAB>name" per line).

# Creates the user's folder of a program and prints its path.
user_folder()
{
    _folder="${XDG_DATA_HOME:-$HOME/.local/share}/$1"
    mkdir -p "$_folder"
    printf '%s\n' "$_folder"
}

_checksum()
{
    sha256sum < "$1" | cut -d' ' -f1
}

# The checksum remembered for a name, empty when none.
_remembered()
{
    [ -f .packaged-files ] || return 0
    awk -F '\t' -v name="$1" '$2 == name { sum = $1 } END { if (sum != "") print sum }' .packaged-files
}

_remember()
{
    {
        [ -f .packaged-files ] && awk -F '\t' -v name="$1" '$2 != name' .packaged-files
        printf '%s\t%s\n' "$2" "$1"
    } > .packaged-files.new.$$
    mv -f .packaged-files.new.$$ .packaged-files
}

# Copies under a temporary name first, so that a program still running on
# the old file keeps it whole.
_copy_in()
{
    cp "$1" "$2.new.$$"
    chmod u+w "$2.new.$$"
    mv -f "$2.new.$$" "$2"
}

# provide_text FILE: a text of the package, in the current folder.
provide_text()
{
    _name=$(basename "$1")
    _new=$(_checksum "$1")
    if [ -e "$_name" ]; then
        _have=$(_checksum "$_name")
        if [ "$_have" = "$_new" ]; then
            _remember "$_name" "$_new"
            return 0
        fi
        # Changed by its user, or not made by the launcher: kept.
        [ "$_have" = "$(_remembered "$_name")" ] || return 0
    fi
    _copy_in "$1" "$_name"
    _remember "$_name" "$_new"
}

# provide_renewed FILE: a database of the package that the program rewrites
# as it runs, in the current folder.
provide_renewed()
{
    _name=$(basename "$1")
    _new=$(_checksum "$1")
    if [ -e "$_name" ] && [ "$(_remembered "$_name")" = "$_new" ]; then
        return 0
    fi
    # A journal left beside the old file belongs to it, not to the new one.
    rm -f "$_name-journal" "$_name-wal" "$_name-shm"
    _copy_in "$1" "$_name"
    _remember "$_name" "$_new"
}

# provide_link NAME TARGET: NAME in the current folder points at TARGET. A
# real file or folder of that name is the user's own and is left alone.
provide_link()
{
    if [ -L "$1" ] || [ ! -e "$1" ]; then
        ln -sfn "$2" "$1"
    fi
}
