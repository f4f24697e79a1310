#!/bin/sh
# Installs the build into a scratch DESTDIR and checks that the programs and the
# manual page land under the prefix. Arguments: the build folder.
set -eu
build=$1
dest=$(mktemp -d /tmp/plexa-install-XXXXXX)
trap 'rm -rf "$dest"' EXIT
DESTDIR="$dest" cmake --install "$build" --prefix /opt/plexa >/dev/null
status=0
for f in bin/plexa bin/plexa-batch bin/crypt share/man/man1/plexa.1; do
  if [ ! -f "$dest/opt/plexa/$f" ]; then
    echo "missing after install: $f"
    status=1
  fi
done
[ -x "$dest/opt/plexa/bin/plexa" ] || { echo "plexa is not executable"; status=1; }
exit $status
