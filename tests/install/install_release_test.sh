#!/usr/bin/env bash
# The release's install script against what a user's home may hold: a home
# folder whose name has the characters shells and desktop files treat
# specially, links placed where the script writes, a mimeapps.list that is a
# link into a dotfiles folder, and a step that fails half-way. Each install
# runs on a small hand-made release in a private home.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
script="$root/scripts/install-release"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
failures=0
check() {
  local what="$1"
  shift
  if "$@"; then
    echo "ok: $what"
  else
    echo "FAILED: $what" >&2
    failures=$((failures + 1))
  fi
}

# A release archive of `version` whose program writes its arguments to $TAVORIN_TEST_ARGS.
make_release() {
  local version="$1" stage="$tmp/stage-$1" name="tavorin-$1-linux-x64"
  mkdir -p "$stage/$name/bin" "$stage/$name/lib/tavorin/resources" "$stage/$name/share/applications" \
    "$stage/$name/share/icons/hicolor/scalable/apps"
  printf '#!/bin/sh\nfor a in "$@"; do printf "%%s\\n" "$a"; done > "$TAVORIN_TEST_ARGS"\n' >"$stage/$name/bin/tavorin"
  chmod 0755 "$stage/$name/bin/tavorin"
  : >"$stage/$name/lib/tavorin/resources/libpdfium.so"
  cp "$root/apps/desktop/backend/shell/tavorin.desktop" "$stage/$name/share/applications/app.tavorin.desktop.desktop"
  cp "$root/apps/desktop/backend/shell/icons/app.tavorin.desktop.svg" "$stage/$name/share/icons/hicolor/scalable/apps/"
  printf 'product=TavorinPDF\nversion=%s\nplatform=linux-x64\n' "$version" >"$stage/$name/tavorin-release"
  tar -C "$stage" -cf - "$name" | zstd -q -f -o "$tmp/$name.tar.zst"
  echo "$tmp/$name.tar.zst"
}

install_into() {
  local home="$1"
  shift
  HOME="$home" XDG_DATA_HOME="" XDG_CONFIG_HOME="" bash "$script" "$@"
}

old="$(make_release 0.1.50)"
new="$(make_release 0.1.51)"

# 1. Homes whose names hold & | $ " ` \ % and spaces: the desktop file still starts the program.
export TAVORIN_TEST_ARGS="$tmp/args"
for home in "$tmp/home &|\$\"\`\\ x" "$tmp/per%cent %F home"; do
  mkdir -p "$home"
  check "installs into $home" install_into "$home" "$old" >/dev/null
  entry="$home/.local/share/applications/app.tavorin.desktop.desktop"
  check "the desktop file is in place" test -f "$entry"
  check "the command link names the installed program" \
    test "$(readlink "$home/.local/bin/tavorin")" = "$home/.local/opt/tavorin/bin/tavorin"
  # GLib reads the Exec key as the desktop does; the program records what it was given.
  rm -f "$TAVORIN_TEST_ARGS"
  gio launch "$entry" "$tmp/a b.pdf" >/dev/null 2>&1 || true
  for _ in $(seq 100); do [[ -s "$TAVORIN_TEST_ARGS" ]] && break; sleep 0.1; done
  check "the desktop file starts the program installed in $home with the file" \
    test "$(cat "$TAVORIN_TEST_ARGS" 2>/dev/null)" = "$tmp/a b.pdf"
done

# 2. Links placed beforehand where the script writes are replaced, never written through.
home="$tmp/linked"
outside="$tmp/outside"
mkdir -p "$outside" "$home/.local/share/applications" "$home/.local/share/icons/hicolor/scalable/apps" \
  "$home/.local/bin" "$tmp/dotfiles" "$home/.config"
for victim in desktop icon command; do echo "keep me" >"$outside/$victim"; done
ln -s "$outside/desktop" "$home/.local/share/applications/app.tavorin.desktop.desktop"
ln -s "$outside/icon" "$home/.local/share/icons/hicolor/scalable/apps/app.tavorin.desktop.svg"
ln -s "$outside/command" "$home/.local/bin/tavorin"
printf '[Default Applications]\ntext/plain=editor.desktop;\napplication/pdf=other.desktop;\n[Added Associations]\nimage/png=viewer.desktop;\n' \
  >"$tmp/dotfiles/mimeapps.list"
chmod 0600 "$tmp/dotfiles/mimeapps.list"
ln -s "../../dotfiles/mimeapps.list" "$home/.config/mimeapps.list"
check "installs over placed links" install_into "$home" "$old" >/dev/null
for victim in desktop icon command; do
  check "the $victim link's target is untouched" test "$(cat "$outside/$victim")" = "keep me"
done
check "the desktop file is a file of its own" test -f "$home/.local/share/applications/app.tavorin.desktop.desktop" -a \
  ! -L "$home/.local/share/applications/app.tavorin.desktop.desktop"
check "the icon is a file of its own" test ! -L "$home/.local/share/icons/hicolor/scalable/apps/app.tavorin.desktop.svg"
check "mimeapps.list is still the dotfiles link" test "$(readlink "$home/.config/mimeapps.list")" = "../../dotfiles/mimeapps.list"
check "the linked mimeapps.list keeps its mode" test "$(stat -c %a "$tmp/dotfiles/mimeapps.list")" = 600
check "the linked mimeapps.list names TavorinPDF for PDF files, other entries kept" test \
  "$(cat "$tmp/dotfiles/mimeapps.list")" = "$(printf '[Default Applications]\ntext/plain=editor.desktop;\napplication/pdf=app.tavorin.desktop.desktop;\n[Added Associations]\nimage/png=viewer.desktop;')"

# 3. A step that fails half-way leaves the previous install as it was.
home="$tmp/half"
mkdir -p "$home"
install_into "$home" "$old" >/dev/null
snapshot() {
  (cd "$home" && find . -path ./.cache -prune -o -printf '%p %y %l\n' | sort && cat .config/mimeapps.list .local/opt/tavorin/tavorin-release)
}
# The icon's place is taken by a folder: renaming onto it fails after the tree and command went in.
icon="$home/.local/share/icons/hicolor/scalable/apps/app.tavorin.desktop.svg"
rm "$icon"
mkdir -p "$icon/inside"
before="$(snapshot)"
status=0
install_into "$home" "$new" >/dev/null 2>"$tmp/half.err" || status=$?
check "an install that cannot finish fails, saying so" test "$status" -ne 0 -a -s "$tmp/half.err"
check "everything is as it was before the failed install" test "$(snapshot)" = "$before"
check "no temporary files are left" test -z "$(find "$home" -name '.tavorin-install.*')"

# 4. Installing again replaces the tree and leaves nothing beside it.
rm -rf "$icon"
check "a newer version installs over the old" install_into "$home" "$new" >/dev/null
check "the new version is in place" grep -q '^version=0.1.51$' "$home/.local/opt/tavorin/tavorin-release"
check "only the install is left in opt" test "$(ls -A "$home/.local/opt")" = tavorin

if ((failures > 0)); then
  echo "$failures check(s) failed" >&2
  exit 1
fi
