# shellcheck shell=bash
# Sourced by the vm32 scripts: where the guest image lives and what it is made of.

VM32_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
VM32_TREE=$(cd "$VM32_DIR/../.." && pwd)
VM32_CACHE=${ORVEXA_VM32_CACHE:-$HOME/.cache/orvexa/vm32}

# What the guest runs the tests with; anything else it needs comes as a dependency.
VM32_PACKAGES=(linux-image-amd64 kmod wine wine32:i386 xvfb x11-utils xdotool imagemagick
  fonts-wqy-microhei fonts-wine locales cmake procps python3)

vm32_log() { echo "vm32: $*" >&2; }

# The image is rebuilt whenever its recipe changes: the scripts that make it,
# and the prefix marker of the Wine helpers (a new marker means a new prefix).
vm32_key() {
  {
    cat "$VM32_DIR"/{common,image,guest-init,guest-prefix}.sh
    grep -o 'orvexa-prefix-v[0-9]*' "$VM32_TREE/tests/e2e/wine-env.sh"
  } | sha256sum | cut -c1-16
}

vm32_image_dir() { echo "$VM32_CACHE/$(vm32_key)"; }
