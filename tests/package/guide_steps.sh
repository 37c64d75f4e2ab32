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
step() {
  local text started
  text=$(block "$1")
  [ -n "$text" ] || fail "docs/install.md has no block \"$1\""
  { printf '%s\n' "$text" | sed "$STEP_EDITS"; printf 'pwd >"%s/shell.cwd"\n' "$S"; } >"$S/step-$1.sh"
  [ -s "$S/shell.cwd" ] || echo "$S" >"$S/shell.cwd"
  started=$(date +%s)
  if ! (cd "$(cat "$S/shell.cwd")" && bash -euo pipefail "$S/step-$1.sh") >"$S/step-$1.log" 2>&1 </dev/null; then
    cat "$S/step-$1.log"
    fail "the guide's step \"$1\" failed"
  fi
  echo "ok: the guide's step $1 ($(($(date +%s) - started)) s)"
}
