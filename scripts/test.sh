#!/usr/bin/env bash
# Sets up Velmora (see setup.sh) and runs the whole test suite headless.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${VELMORA_BUILD_DIR:-$root/build}"
# Under CI (CI=true) compiler warnings are errors.
werror=OFF
[ "${CI:-}" = "true" ] && werror=ON
# The tests also read printed pages back with poppler's tools, print on queues
# of a print server of their own, run the workstation's key bindings on a
# virtual X display and read the spreadsheet export back with LibreOffice Calc
# (headless) and unzip, decode the QR codes of printed vouchers with zbarimg,
# and keep archives on a PostgreSQL server of their own.
VELMORA_CMAKE_OPTIONS="-DVELMORA_WERROR=$werror" \
VELMORA_EXTRA_PACKAGES="poppler-utils cups cups-filters cups-client cups-bsd xvfb xauth libreoffice-calc-nogui unzip zbar-tools gnumeric python3-openpyxl postgresql libpq-dev" "$root/scripts/setup.sh"
# setup.sh builds the program; the test programs and their helpers are built here.
cmake --build "$build" -j"$(nproc)"
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$build" --output-on-failure -j"$(nproc)"
# The installed program on a real (virtual) display, driven by the keyboard.
bash "$root/tests/e2e/run_e2e.sh" "$build"
E2E_STORE=server bash "$root/tests/e2e/run_e2e.sh" "$build"
# The installed program folder with the host's Qt, translations and fonts hidden.
bash "$root/tests/bundle/run_bundle.sh" "$build"
# The Windows build under Wine, where this machine has its toolchain cached.
bash "$root/tests/windows/run_wine.sh" --if-cached
