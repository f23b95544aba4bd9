#!/bin/sh
# Set-up for peers.sh: node (the machine's, or Debian's nodejs package where there is none), npm,
# and the npm reader swf-parser, installed under BUILD_DIR/peers-npm (outside the sources).
#
#     bench/peers/setup.sh [BUILD_DIR]
set -eu
build="$(cd "${1:-build}" && pwd)"
packages="$build/peers-npm"
parser_version=0.14.1

need_apt=""
command -v node >/dev/null 2>&1 || command -v nodejs >/dev/null 2>&1 || need_apt="nodejs"
command -v npm >/dev/null 2>&1 || need_apt="$need_apt npm"
if [ -n "$need_apt" ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "setup: needs the Debian packages:$need_apt (run as root, or install them)" >&2
    exit 1
  fi
  apt-get update
  # shellcheck disable=SC2086 # the list is words on purpose
  DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends $need_apt
fi

mkdir -p "$packages"
npm install --prefix "$packages" --no-audit --no-fund --no-save "swf-parser@$parser_version"
echo "setup: swf-parser $parser_version in $packages"
