# Installs the Debian packages that building, running and testing need.
# Sourced by ./run and ./test; installs only what is missing.

TIRAVO_BUILD_PACKAGES=(
    cmake ninja-build g++ pkg-config ccache libsqlite3-dev
    qt6-base-dev qt6-base-dev-tools qt6-svg-dev libgl-dev qt6-tools-dev qt6-l10n-tools
    libqt6sql6-sqlite libqt6sql6-psql
    libsodium-dev libkainjow-mustache-dev libqrencode-dev libbenchmark-dev libsqlite3-dev
    libpq-dev qt6-httpserver-dev qt6-websockets-dev
)
TIRAVO_RUN_PACKAGES=(qt6-qpa-plugins fonts-dejavu-core qt6-translations-l10n)
# libpq5 carries libpq's own translations: tst_badnetwork_de runs under
# LANGUAGE=de with the C.UTF-8 locale of libc (gettext ignores LANGUAGE under C).
# nginx and chromium: the web page's browser tests (tests/browser, with
# playwright-core from npm).
TIRAVO_TEST_PACKAGES=(postgresql postgresql-client poppler-utils zbar-tools
    desktop-file-utils appstream clang libclang-rt-14-dev libpq5 openssl nginx chromium curl)

tiravo_as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

tiravo_install() {
    local missing=() p
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    if [ "$(id -u)" -ne 0 ] && ! command -v sudo >/dev/null; then
        echo "There is no sudo to install them with. As root, run" >&2
        echo "    apt-get install --no-install-recommends ${missing[*]}" >&2
        echo "then start this command again." >&2
        return 1
    fi
    tiravo_as_root env DEBIAN_FRONTEND=noninteractive apt-get update -qq
    tiravo_as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# Configures and builds one build tree.
# $1: folder, $2: target ("all" for everything), further args go to cmake.
tiravo_build() {
    local dir=$1 target=$2; shift 2
    local launcher=()
    # ccache shares its results between clones of the project.
    command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    export CCACHE_BASEDIR=$PWD
    cmake -S . -B "$dir" -G Ninja "${launcher[@]}" "$@" >/dev/null
    cmake --build "$dir" --target "$target"
}
