# Sourced by the scripts: the time stamp of a reproducible build, in seconds since 1970.
# SOURCE_DATE_EPOCH when set (the reproducible-builds convention), else the time of the
# last commit of the sources, so that two builds of the same commit agree wherever and
# whenever they run.

# Prints the time for the sources at `$1`; fails with the reason on standard error when
# SOURCE_DATE_EPOCH is not a number or there is neither it nor a commit.
cx_source_date() {
    if [ -n "${SOURCE_DATE_EPOCH:-}" ]; then
        if ! [[ $SOURCE_DATE_EPOCH =~ ^[0-9]+$ ]]; then
            echo "SOURCE_DATE_EPOCH=$SOURCE_DATE_EPOCH is no time in seconds since 1970" >&2
            return 1
        fi
        echo "$SOURCE_DATE_EPOCH"
        return 0
    fi
    local commit
    if commit=$(git -C "$1" log -1 --format=%ct 2>/dev/null) && [ -n "$commit" ]; then
        echo "$commit"
        return 0
    fi
    echo "$1 is no git checkout and SOURCE_DATE_EPOCH is not set: no time for the medium" >&2
    return 1
}
