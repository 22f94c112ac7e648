#!/bin/sh
# Runs a command against a throwaway GNOME Keyring on the private session bus of dbus-run-session.
# The keyring's files live in a temporary directory, so the user's own keyring is never touched.
set -eu
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export XDG_DATA_HOME="$scratch/data" XDG_CONFIG_HOME="$scratch/config" XDG_CACHE_HOME="$scratch/cache"
export XDG_RUNTIME_DIR="$scratch/run"
mkdir -p "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
# The login keyring is created and unlocked with this password; an empty one would need a prompt.
printf '%s' "quorvane-test" | gnome-keyring-daemon --daemonize --login >/dev/null
gnome-keyring-daemon --start --components=secrets >/dev/null
QV_SECRET_SERVICE_TEST=1 "$@"
