# The marked command blocks of docs/install.md, run as a sysop pastes them into one
# shell: each block starts in the directory where the one before it left the shell, so
# a block that depends on where an earlier one went fails here as it would for the sysop.
# Sourced; needs GUIDE (the guide), S (a scratch directory) and fail(); STEP_EDITS are
# sed expressions for what must differ on a test machine (a free port, the tree's place).
STEP_EDITS=${STEP_EDITS:-}

guide_steps() { sed -n 's/^<!-- step: \([a-z-]*\) -->$/\1/p' "$GUIDE"; }
block() {
  awk -v mark="<!-- step: $1 -->" '
    $0 == mark { armed = 1; next }
    armed && !inside && /^```/ { inside = 1; next }
    inside && /^```/ { exit }
    inside { print }' "$GUIDE"
}
# step NAME: runs the block, logs it to $S/step-NAME.log and says how long it took.
# With STEP_ROOT it runs inside that chroot, as root's login shell there would, and S
# names the scratch directory as the chroot sees it.
step() {
  local text started root=${STEP_ROOT:-}
  text=$(block "$1")
  [ -n "$text" ] || fail "docs/install.md has no block \"$1\""
  { printf '%s\n' "$text" | sed "$STEP_EDITS"; printf 'pwd >"%s/shell.cwd"\n' "$S"; } >"$root$S/step-$1.sh"
  [ -s "$root$S/shell.cwd" ] || echo "$S" >"$root$S/shell.cwd"
  started=$(date +%s)
  if ! in_step_root bash -c 'cd "$1" && exec bash -euo pipefail "$2"' step "$(cat "$root$S/shell.cwd")" \
    "$S/step-$1.sh" >"$root$S/step-$1.log" 2>&1 </dev/null; then
    cat "$root$S/step-$1.log"
    fail "the guide's step \"$1\" failed"
  fi
  echo "ok: the guide's step $1 ($(($(date +%s) - started)) s)"
}
in_step_root() {
  if [ -n "${STEP_ROOT:-}" ]; then
    chroot "$STEP_ROOT" /usr/bin/env -i HOME=/root LANG=C.UTF-8 TERM=dumb \
      PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin "$@"
  else
    "$@"
  fi
}

# copy_source_tree SRC DEST: the files of the clone SRC (tracked or new, not ignored)
# into DEST, as a sysop's clone holds them; without git, the tree but its builds.
copy_source_tree() {
  mkdir -p "$2"
  if git -C "$1" rev-parse --git-dir >/dev/null 2>&1; then
    (cd "$1" && git ls-files -z --cached --others --exclude-standard |
       xargs -0 -r sh -c 'for f; do [ -e "$f" ] && printf "%s\0" "$f"; done' sh) |
      tar -C "$1" --null -T - -cf - | tar -C "$2" -xf -
  else
    tar -C "$1" --exclude=./build --exclude='./build-*' --exclude=./dist -cf - . | tar -C "$2" -xf -
  fi
}
