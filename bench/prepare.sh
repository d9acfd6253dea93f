#!/usr/bin/env bash
# Recreates drive D: before each whole-installation run: the old installation copied from its template.
# prepare.sh <drive folder> <target, relative to the drive> <template of the old installation>
set -euo pipefail
drive=$1 target=$2 template=$3
rm -rf "$drive"
mkdir -p "$drive/$(dirname "$target")"
cp -a "$template" "$drive/$target"
