#!/usr/bin/env bash
# Sets up a Debian 12 machine, builds Vantoro and starts the standalone program.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$here/scripts/setup.sh"
"$here/scripts/build.sh"
exec "$here/build/release/standalone/VantoroApp_artefacts/Release/Vantoro" "$@"
