#!/usr/bin/env bash
# Makes a fresh Debian root with debootstrap, clones this checkout into it and
# runs a command there, the way a new user on that release would:
#
#   sudo scripts/debian-root.sh trixie /var/tmp/trixie scripts/test.sh
#
# The root holds a minimal system plus git and ca-certificates, nothing else;
# the command's own set-up installs the rest from the release's archive. The
# clone is of the committed HEAD, at /root/zarn-terminal in the root. The
# mirror is the host's apt mirror unless DEBIAN_MIRROR names another. Debian
# 12's Node.js is older than the front-end's build needs, so a bookworm root
# gets the host's Node.js (NODE_DIR, default the prefix of the `node` on PATH)
# copied into its /usr/local. A root that already holds a system is used
# again: its clone is brought to the checkout's HEAD and keeps its builds.
set -euo pipefail

if (($# < 3)); then
  echo "usage: $0 SUITE ROOT COMMAND..." >&2
  exit 2
fi
suite=$1 target=$2
shift 2
checkout="$(cd "$(dirname "$0")/.." && pwd)"

# The first Debian archive (not its security one) in the host's apt sources.
host_mirror() {
  local f
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [[ -f $f ]] && sed -n 's/^deb \(\[[^]]*\] \)\?\([^ ]*\) .*/\2/p' "$f"
  done
  for f in /etc/apt/sources.list.d/*.sources; do
    [[ -f $f ]] && sed -n 's/^URIs: *//p' "$f" | tr ' ' '\n'
  done
}
mirror=${DEBIAN_MIRROR:-$(host_mirror | grep -v -e security -e '^$' | head -n 1)}
if [[ -z $mirror ]]; then
  echo "$0: no apt mirror in the host's sources; set DEBIAN_MIRROR" >&2
  exit 1
fi

if [[ $suite == bookworm ]]; then
  node_dir=${NODE_DIR:-$(dirname "$(dirname "$(readlink -f "$(command -v node || echo node)")")")}
  if [[ ! -x $node_dir/bin/node || ! -d $node_dir/lib/node_modules/npm ]]; then
    echo "$0: a bookworm root needs Node.js 20.19 or newer with npm; set NODE_DIR" >&2
    exit 1
  fi
fi

if [[ ! -x $target/usr/bin/apt-get ]]; then
  debootstrap --variant=minbase --include=git,ca-certificates "$suite" "$target" "$mirror"
  # Packages installed in a chroot must not start services.
  printf '#!/bin/sh\nexit 101\n' >"$target/usr/sbin/policy-rc.d"
  chmod +x "$target/usr/sbin/policy-rc.d"
fi

# An installed Debian has this file; debootstrap leaves it to the installer.
if [[ ! -e $target/etc/hosts ]]; then
  printf '127.0.0.1\tlocalhost\n::1\t\tlocalhost ip6-localhost ip6-loopback\n' >"$target/etc/hosts"
fi

# Certificate authorities added on the host (a proxy's, say) are trusted in
# the root too: its downloads take the same way out.
local_cas=(/usr/local/share/ca-certificates/*.crt)
if [[ -f ${local_cas[0]} ]]; then
  cp "${local_cas[@]}" "$target/usr/local/share/ca-certificates/"
  chroot "$target" update-ca-certificates >/dev/null
fi

if [[ $suite == bookworm ]]; then
  install -D "$node_dir/bin/node" "$target/usr/local/bin/node"
  mkdir -p "$target/usr/local/lib/node_modules"
  cp -a "$node_dir/lib/node_modules/npm" "$target/usr/local/lib/node_modules/"
  ln -sf ../lib/node_modules/npm/bin/npm-cli.js "$target/usr/local/bin/npm"
  ln -sf ../lib/node_modules/npm/bin/npx-cli.js "$target/usr/local/bin/npx"
  # That build keeps its own list of authorities; npm is given the system's.
  mkdir -p "$target/usr/local/etc"
  echo "cafile=/etc/ssl/certs/ca-certificates.crt" >"$target/usr/local/etc/npmrc"
fi

clone=/root/zarn-terminal
if [[ -d $target$clone/.git ]]; then
  git -C "$target$clone" fetch --quiet "$checkout" HEAD
  git -C "$target$clone" reset --quiet --hard FETCH_HEAD
else
  git clone --quiet "$checkout" "$target$clone"
fi

mounted=()
unmount_all() {
  local i
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
    umount "${mounted[i]}" 2>/dev/null || umount --lazy "${mounted[i]}"
  done
}
trap unmount_all EXIT
mount_in() { # DIR MOUNT-ARGUMENTS...
  local dir=$target$1
  shift
  mount "$@" "$dir"
  mounted+=("$dir")
}
mount_in /proc -t proc proc
mount_in /sys -t sysfs sysfs
mount_in /dev --bind /dev
mount_in /dev/pts --bind /dev/pts
mount_in /dev/shm -t tmpfs -o mode=1777 shm

# A clean environment: nothing of the host's (compiler cache, Node.js
# settings, display) reaches the command.
chroot "$target" /usr/bin/env -i HOME=/root TERM="${TERM:-dumb}" LANG=C.UTF-8 \
  PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
  /bin/bash -c 'cd "$0" && exec "$@"' "$clone" "$@"
