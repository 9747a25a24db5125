#!/usr/bin/env bash
# Installs everything Vantoro needs to build and test on Debian 12. Safe to run again: it only installs
# what is missing. Run as root or with sudo.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

packages=(
    build-essential cmake ninja-build ccache pkg-config git
    libexpat1-dev libsndfile1-dev clang-14 libclang-rt-14-dev
    libavformat-dev libavcodec-dev libswresample-dev ffmpeg
    juce-modules-source libzstd-dev libjack-jackd2-dev
    libgtest-dev libgmock-dev libbenchmark-dev libfftw3-dev
    xvfb xauth jackd2 imagemagick libxtst-dev
    fonts-texgyre
    nodejs npm
    python3 python3-numpy python3-scipy python3-matplotlib
)

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# nodejs and npm may come from elsewhere on a developer machine; a working npm is enough.
if command -v npm >/dev/null 2>&1; then
    filtered=()
    for p in "${missing[@]}"; do [[ "$p" == nodejs || "$p" == npm ]] || filtered+=("$p"); done
    missing=("${filtered[@]}")
fi
if [ "${#missing[@]}" -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    "${sudo_cmd[@]}" apt-get update -q
    "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# The embedded fonts come from npm packages pinned in resources/package-lock.json.
fonts="$here/resources/fonts"
modules="$here/resources/node_modules"
if [ ! -f "$fonts/.installed" ] || [ "$here/resources/package-lock.json" -nt "$fonts/.installed" ] \
    || [ "$here/scripts/setup.sh" -nt "$fonts/.installed" ]; then
    (cd "$here/resources" && npm ci --no-audit --no-fund --ignore-scripts --loglevel=error)
    rm -rf "$fonts"
    mkdir -p "$fonts/caveat" "$fonts/hanken" "$fonts/bigshoulders" "$fonts/inconsolata" "$fonts/notoserif" "$fonts/pagella"
    cp "$modules/@expo-google-fonts/caveat/500Medium/Caveat_500Medium.ttf" "$fonts/Caveat-500.ttf"
    cp "$modules/@expo-google-fonts/caveat/700Bold/Caveat_700Bold.ttf" "$fonts/Caveat-700.ttf"
    cp "$modules/@expo-google-fonts/hanken-grotesk/400Regular/HankenGrotesk_400Regular.ttf" "$fonts/Hanken-400.ttf"
    cp "$modules/@expo-google-fonts/hanken-grotesk/500Medium/HankenGrotesk_500Medium.ttf" "$fonts/Hanken-500.ttf"
    cp "$modules/@expo-google-fonts/hanken-grotesk/600SemiBold/HankenGrotesk_600SemiBold.ttf" "$fonts/Hanken-600.ttf"
    cp "$modules/@expo-google-fonts/big-shoulders-display/BigShouldersDisplay_800ExtraBold.ttf" "$fonts/BigShoulders-800.ttf"
    # The faces standing in for the system fonts the screens name (monospace, serif, a Palatino-like serif).
    inconsolata="$modules/@expo-google-fonts/inconsolata"
    notoserif="$modules/@expo-google-fonts/noto-serif"
    cp "$inconsolata/400Regular/Inconsolata_400Regular.ttf" "$fonts/Inconsolata-400.ttf"
    cp "$inconsolata/700Bold/Inconsolata_700Bold.ttf" "$fonts/Inconsolata-700.ttf"
    cp "$notoserif/400Regular/NotoSerif_400Regular.ttf" "$fonts/NotoSerif-400.ttf"
    cp "$notoserif/700Bold/NotoSerif_700Bold.ttf" "$fonts/NotoSerif-700.ttf"
    cp "$notoserif/400Regular_Italic/NotoSerif_400Regular_Italic.ttf" "$fonts/NotoSerif-400i.ttf"
    gyre=/usr/share/texmf/fonts/opentype/public/tex-gyre
    cp "$gyre/texgyrepagella-regular.otf" "$fonts/Pagella-400.otf"
    cp "$gyre/texgyrepagella-bold.otf" "$fonts/Pagella-700.otf"
    # One licence text per family; the same file name in several folders.
    cp "$modules/@expo-google-fonts/caveat/LICENSE_FONT" "$fonts/caveat/OFL.txt"
    cp "$modules/@expo-google-fonts/hanken-grotesk/LICENSE_FONT" "$fonts/hanken/OFL.txt"
    cp "$modules/@fontsource/big-shoulders-display/LICENSE" "$fonts/bigshoulders/OFL.txt"
    cp "$inconsolata/LICENSE_FONT" "$fonts/inconsolata/OFL.txt"
    cp "$notoserif/LICENSE_FONT" "$fonts/notoserif/OFL.txt"
    cp /usr/share/doc/fonts-texgyre/copyright "$fonts/pagella/LICENSE.txt"
    touch "$fonts/.installed"
fi
