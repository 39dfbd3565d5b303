#!/usr/bin/env bash
# Makes sure the Debian packages the build and the tests need are present.
# As root it installs what is missing; otherwise it prints the command and stops.
set -eu

# dpkg-dev and file: dpkg-shlibdeps for the package; ncurses-bin: tic for the
# terminal tests; xterm, xvfb and xdotool: the test in a real xterm;
# libsqlite3-dev, nettle-dev and nlohmann-json3-dev: the ledger's database,
# its hashes and the commands' JSON; sqlite3: the tests look into a ledger.
need=(g++ cmake make pkg-config libgtest-dev libgmock-dev tmux dpkg-dev file ncurses-bin xterm xvfb
      xdotool libsqlite3-dev nettle-dev nlohmann-json3-dev sqlite3)
for extra in "$@"; do need+=("$extra"); done
# The programs the CSV tests check rq540 against; where one cannot be
# installed, its tests are skipped rather than the build stopped.
peers=(chirp)

missing_of() {
  for pkg in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
      echo "$pkg"
    fi
  done
}
mapfile -t missing < <(missing_of "${need[@]}")
mapfile -t missing_peers < <(missing_of "${peers[@]}")

[ ${#missing[@]} -eq 0 ] && [ ${#missing_peers[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  if [ ${#missing[@]} -ne 0 ]; then
    echo "setup: missing packages: ${missing[*]}" >&2
    echo "setup: run: sudo apt-get install ${missing[*]} ${missing_peers[*]}" >&2
    exit 1
  fi
  echo "setup: ${missing_peers[*]} not installed, so its tests are skipped" \
    "(sudo apt-get install ${missing_peers[*]})" >&2
  exit 0
fi

export DEBIAN_FRONTEND=noninteractive
all=("${missing[@]}" "${missing_peers[@]}")
echo "setup: installing ${all[*]}"
apt-get update -qq || [ ${#missing[@]} -eq 0 ]
if [ ${#missing[@]} -ne 0 ]; then
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
for pkg in "${missing_peers[@]}"; do
  if ! apt-get install -y -qq --no-install-recommends "$pkg"; then
    echo "setup: $pkg cannot be installed, so its tests are skipped" >&2
  fi
done
