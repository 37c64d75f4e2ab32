#!/bin/sh
# scripts/check-commits and scripts/check-includes on repositories made here: a history
# whose old commits break the rules and whose new ones keep them, a new commit that
# breaks them, a shallow clone that must be deepened, a clone that cannot reach the
# named commit, and includes on each side of the layering.
set -eu
scripts=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
expect_refusal() {  # label, text the refusal names, command...
  label=$1 text=$2
  shift 2
  if "$@" >"$work/out" 2>&1; then fail "$label passed"; return; fi
  grep -qF -- "$text" "$work/out" || { fail "$label did not say '$text'"; cat "$work/out" >&2; }
}
expect_pass() {
  label=$1
  shift
  "$@" >"$work/out" 2>&1 || { fail "$label refused"; cat "$work/out" >&2; }
}

export GIT_AUTHOR_NAME=t GIT_AUTHOR_EMAIL=t@t GIT_COMMITTER_NAME=t GIT_COMMITTER_EMAIL=t@t
repo=$work/origin
git init -q "$repo"
cd "$repo"
mkdir -p lookupd scripts
echo 'int a;' > lookupd/router.cc
git add -A
git commit -q -m "Long old subjects without an area stay as they were written, since the history is not rewritten"
git rev-parse HEAD > scripts/commit-check-base
git add -A
git commit -q -m "scripts: check commit subjects" -m "Subjects after this one are checked."
echo 'int b;' >> lookupd/router.cc
git commit -q -am "lookupd, router: a change of two areas" -m "What changed."

expect_pass "a history kept since the named commit" "$scripts/check-commits"
grep -q "2 commits" "$work/out" || fail "the checked commits are not counted: $(cat "$work/out")"

git clone -q --depth 1 "file://$repo" "$work/shallow"
(cd "$work/shallow" && expect_pass "a shallow clone" "$scripts/check-commits")

git clone -q --depth 1 "file://$repo" "$work/orphan"
git -C "$work/orphan" remote remove origin
(cd "$work/orphan" && expect_refusal "a shallow clone without its remote" "is not in this clone's history" \
  "$scripts/check-commits")

git clone -q "$repo" "$work/elsewhere"
(cd "$work/elsewhere" && echo 0123456789012345678901234567890123456789 > scripts/commit-check-base &&
  expect_refusal "a named commit not in the history" "is not in this clone's history" "$scripts/check-commits")

for message in "lookupd: no body" "Lookupd: capital area" "nowhere: an area the tree lacks" \
  "lookupd: $(printf '%065d' 0)"; do
  echo x >> lookupd/router.cc
  git commit -q -am "$message" -m "Body."
  [ "$message" = "lookupd: no body" ] && git commit -q --amend -m "$message"
  expect_refusal "'$message'" "$(git rev-parse --short=12 HEAD)" "$scripts/check-commits"
  git reset -q --hard HEAD~1
done

echo x >> lookupd/router.cc
git commit -q -am "A subject landed before the hook" -m "Body."
git rev-parse HEAD >> scripts/commit-check-base
expect_pass "a commit named as landed before the hook" "$scripts/check-commits"
git reset -q --hard HEAD~1

printf 'lookupd: fine\n\nBody.\n# a comment git drops\n' > "$work/message"
expect_pass "a message for the hook" "$scripts/check-commits" --message "$work/message"
printf 'fixup! lookupd: a change of two areas\n' > "$work/message"
expect_pass "a fixup for the hook" "$scripts/check-commits" --message "$work/message"
printf 'lookupd: a subject run on\ninto a second line\n' > "$work/message"
expect_refusal "a message run on" "empty line" "$scripts/check-commits" --message "$work/message"

tree=$work/tree
git init -q "$tree"
mkdir -p "$tree/platform" "$tree/common" "$tree/server" "$tree/tools/session" "$tree/lookupd" "$tree/samapi/engine"
echo '#include <unistd.h>' > "$tree/platform/file.h"
echo '#include "platform/file.h"' > "$tree/common/format.h"
printf '#include "common/format.h"\n#include "samapi/engine/station_book.h"\n' > "$tree/lookupd/router.cc"
echo '#include "platform/file.h"' > "$tree/samapi/engine/station_book.h"
echo '#include "common/format.h"' > "$tree/server/config.h"
echo '#include "common/format.h"' > "$tree/tools/session/state.cc"
echo '#include "samapi/commands.h"' > "$tree/samapi/main.cc"
echo '#include "platform/file.h"' > "$tree/samapi/commands.h"
git -C "$tree" add -A
expect_pass "includes along the layering" "$scripts/check-includes" "$tree"
for bad in "platform/file.h:common/format.h" "common/format.h:server/config.h" \
  "tools/session/state.cc:server/config.h" "lookupd/router.cc:samapi/engine/engine.h" \
  "samapi/main.cc:samapi/import/import_release.h"; do
  file=${bad%%:*} header=${bad#*:}
  cp "$tree/$file" "$work/kept"
  echo "#include \"$header\"" >> "$tree/$file"
  expect_refusal "$file including $header" "$file:" "$scripts/check-includes" "$tree"
  cp "$work/kept" "$tree/$file"
done
mkdir "$tree/newprogram" && echo 'int x;' > "$tree/newprogram/main.cc" && git -C "$tree" add -A
expect_refusal "a folder without a rule" "has no rule" "$scripts/check-includes" "$tree"

[ "$failures" -eq 0 ] || { echo "$failures failure(s)" >&2; exit 1; }
echo "tree checks: all cases as expected"
