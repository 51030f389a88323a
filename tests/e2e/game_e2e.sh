#!/usr/bin/env bash
# Plays the real game: starts it in a scratch folder holding a copy of res/,
# on an X server of its own, finds its window, sends keys with xdotool, takes
# screenshots with ImageMagick and ends it. Every wait is bounded.
#
#   game_e2e.sh CASE GAME RES_DIR CLOSEWINDOW ATLASVARIANT
set -euo pipefail

case_name=$1
game=$2
res=$3
closewindow=$4
atlasvariant=$5

# Run each case on an X server of its own, so cases can run side by side
# without stealing each other's keyboard focus.
if [[ -z "${GAME_E2E_INNER:-}" ]]; then
  export GAME_E2E_INNER=1
  exec xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" "$@"
fi

export SDL_AUDIODRIVER=dummy
# Under the sanitizer build, the leak checker's table of the suppressions it
# used would land on the game's standard error at exit; real leaks still show.
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}print_suppressions=0"
convert=/usr/bin/convert
compare=/usr/bin/compare

scratch=$(mktemp -d)
game_pid=
cleanup() {
  if [[ -n "$game_pid" ]] && kill -0 "$game_pid" 2>/dev/null; then
    kill -9 "$game_pid" 2>/dev/null || true
  fi
  if [[ -n "${KEEP_SCRATCH:-}" ]]; then echo "scratch kept in $scratch"; else rm -rf "$scratch"; fi
}
trap cleanup EXIT

fail() {
  echo "FAIL ($case_name): $*" >&2
  for f in out err; do
    [[ -s $scratch/$f ]] && { echo "--- game std$f:" >&2; head -c 4000 "$scratch/$f" >&2; }
  done
  exit 1
}

fresh_res() {
  rm -rf "$scratch/res"
  cp -r "$res" "$scratch/res"
}

start_game() {
  (cd "$scratch" && exec "$game" >"$scratch/out" 2>"$scratch/err" </dev/null) &
  game_pid=$!
}

# Waits for the game's window; prints its id.
find_window() {
  local id
  for _ in $(seq 1 300); do
    id=$(xdotool search --name '^Sorlith$' 2>/dev/null | head -n 1 || true)
    if [[ -n "$id" ]]; then
      echo "$id"
      return 0
    fi
    kill -0 "$game_pid" 2>/dev/null || fail "the game ended before its window appeared"
    sleep 0.1
  done
  fail "no window titled Sorlith within 30 s"
}

# Waits up to $1 seconds for the game to end; sets exit_status. Runs in this
# shell, not in a command substitution: only the shell that started the game
# can wait for it and learn its status.
wait_exit() {
  local limit=$1
  for _ in $(seq 1 $((limit * 10))); do
    if [[ "$(ps -o stat= -p "$game_pid" 2>/dev/null)" != [^Z]* ]]; then
      exit_status=0
      wait "$game_pid" || exit_status=$?
      game_pid=
      return 0
    fi
    sleep 0.1
  done
  fail "the game did not end within $limit s"
}

start_playing() {
  fresh_res
  start_game
  window=$(find_window)
  xdotool windowfocus "$window" 2>/dev/null || true
  # Let load finish and a few frames reach the screen.
  sleep 2
  xdotool windowfocus "$window" 2>/dev/null || true
}

shoot() { import -window "$window" "$scratch/$1.png"; }

# Prints "count meanx meany" of the pixels of colour $2 (#RRGGBB) in screenshot $1.
colour_stats() {
  "$convert" "$scratch/$1.png" -depth 8 txt:- |
    awk -v want="$2" 'index($0, want) { split($1, p, "[,:]"); n++; sx += p[1]; sy += p[2] }
      END { if (n) printf "%d %.0f %.0f\n", n, sx / n, sy / n; else print "0 -1 -1" }'
}

# Prints the number of pixels of colour $2 in rows $3 to $4 of screenshot $1.
count_in_rows() {
  "$convert" "$scratch/$1.png" -depth 8 txt:- |
    awk -v want="$2" -v top="$3" -v bottom="$4" \
      'index($0, want) { split($1, p, "[,:]"); if (p[2] >= top && p[2] <= bottom) n++ } END { print n + 0 }'
}

pixel() { "$convert" "$scratch/$1.png" -depth 8 -format "%[hex:p{$2,$3}]" info: | cut -c1-6; }

press() {
  for key in "$@"; do
    xdotool key "$key"
    sleep 0.15
  done
}

hold() {
  xdotool keydown "$1"
  sleep "$2"
  xdotool keyup "$1"
}

expect_stdout() {
  local expected=$1
  for _ in $(seq 1 30); do
    [[ "$(cat "$scratch/out")" == "$expected" ]] && return 0
    sleep 0.1
  done
  fail "standard output was:
$(cat "$scratch/out")
expected:
$expected"
}

# Colours the harness looks for; see tools/art.
display_clear=8A2BE2
backdrop=222034
white=FFFFFF
player_mark=FFF6AA
torpedo_mark=78FFD6

case "$case_name" in
clean_start)
  start_playing
  geometry=$(xdotool getwindowgeometry "$window")
  [[ "$geometry" == *"Geometry: 800x608"* ]] || fail "window geometry: $geometry"
  [[ "$(xdotool getwindowname "$window")" == "Sorlith" ]] || fail "window title"
  sleep 1
  shoot start
  [[ ! -s $scratch/out && ! -s $scratch/err ]] || fail "output at a clean start"
  read -r n _ _ <<<"$(colour_stats start "#$display_clear")"
  ((n == 0)) || fail "$n pixels of the display clear colour show"
  read -r n _ _ <<<"$(colour_stats start "#$backdrop")"
  ((n > 1000)) || fail "the backdrop colour shows on only $n pixels"
  # The city fills the bottom band of the field.
  city=$("$convert" "$scratch/start.png" -crop 800x160+0+448 -depth 8 txt:- | grep -vc "#$backdrop" || true)
  ((city > 40000)) || fail "the city covers only $city pixels of the bottom band"
  # The full rewind meter: 400 x 8 play-field units of white at the top left.
  meter=$(count_in_rows start "#$white" 0 15)
  ((meter >= 800 * 16)) || fail "the full rewind meter shows only $meter white pixels"
  read -r n x y <<<"$(colour_stats start "#$player_mark")"
  ((n > 0 && x > 360 && x < 440 && y > 270 && y < 340)) || fail "the ship is not near the centre ($n at $x,$y)"
  ;;

speed_keys)
  start_playing
  press k k k k
  expect_stdout "World speed up (1.25)
World speed up (1.5)
World speed up (1.75)
World speed up (2)"
  : >"$scratch/out"
  press j j j j j j j j
  expect_stdout "World speed down (1.75)
World speed down (1.5)
World speed down (1.25)
World speed down (1)
World speed down (0.75)
World speed down (0.5)
World speed down (0.25)
World speed down (0)"
  # The current speed closes in on the resting speed, 2 % of the gap left per second.
  sleep 4
  shoot rest1
  sleep 1
  shoot rest2
  differing=$("$compare" -metric AE "$scratch/rest1.png" "$scratch/rest2.png" null: 2>&1 || true)
  [[ "$differing" == "0" ]] || fail "at resting speed 0 the picture still changes ($differing pixels)"
  ;;

movement)
  start_playing
  # A world at rest keeps enemies away; the ship still moves, at half speed.
  press j j j j
  sleep 3
  shoot centre
  read -r n x0 y0 <<<"$(colour_stats centre "#$player_mark")"
  ((n > 0)) || fail "no ship on screen"
  hold Right 3
  shoot right
  read -r n x y <<<"$(colour_stats right "#$player_mark")"
  ((n > 0 && x > 760 && y > y0 - 8 && y < y0 + 8)) || fail "holding right left the ship at $x,$y ($n)"
  hold Left 5
  # The ship's centre stops at the edge, which puts its engine glow (at the
  # tail) off screen; a short nudge back brings the glow into view, which it
  # could not do had the ship gone on past the edge.
  hold Right 0.05
  shoot left
  read -r n x y <<<"$(colour_stats left "#$player_mark")"
  ((n > 0 && x < 120)) || fail "holding left left the ship at $x,$y ($n)"
  hold Down 3
  shoot down
  read -r n x y <<<"$(colour_stats down "#$player_mark")"
  ((n > 0 && y > 570)) || fail "holding down left the ship at $x,$y ($n)"
  hold Up 5
  # At the top edge the rewind meter, drawn last, covers the ship.
  hold Down 0.1
  shoot up
  read -r n x y <<<"$(colour_stats up "#$player_mark")"
  ((n > 0 && y < 100 && x < 120)) || fail "holding up left the ship at $x,$y ($n)"
  ;;

rewind)
  start_playing
  # Torpedoes leave the field 0.8 s after launch and a screenshot takes a
  # while: keep firing while it is taken.
  xdotool keydown x
  sleep 0.5
  shoot fired
  xdotool keyup x
  read -r n tx _ <<<"$(colour_stats fired "#$torpedo_mark")"
  ((n > 0 && tx > 400)) || fail "no torpedo flies right of the ship ($n at x $tx)"
  xdotool keydown Shift_L
  sleep 3
  shoot rewound
  sleep 7
  shoot drained
  xdotool keyup Shift_L
  read -r n _ _ <<<"$(colour_stats rewound "#$torpedo_mark")"
  ((n == 0)) || fail "torpedoes still show after rewinding past their launch ($n pixels)"
  meter=$(count_in_rows drained "#$white" 0 15)
  ((meter < 100)) || fail "the rewind meter did not empty ($meter white pixels)"
  [[ ! -s $scratch/err ]] || fail "standard error while playing"
  ;;

close)
  start_playing
  "$closewindow" "$window"
  wait_exit 20
  [[ "$exit_status" == 0 ]] || fail "closing the window gave exit status $exit_status"
  [[ ! -s $scratch/err ]] || fail "standard error at close"
  ;;

broken_resources)
  # Each broken resource ends the game with status 1 and the failure report.
  check_broken() {
    local what=$1 message=$2
    start_game
    wait_exit 30
    [[ "$exit_status" == 1 ]] || fail "$what: exit status $exit_status"
    head -n 1 "$scratch/err" | grep -qE '^[A-Za-z_:]+@[^ ]+\([0-9]+\)(: .*)?$' || fail "$what: no failure report"
    grep -qxF -- "----------------" "$scratch/err" || fail "$what: no stack trace"
    if [[ -n "$message" ]]; then
      head -n 1 "$scratch/err" | grep -qF -- "$message" || fail "$what: message is not \"$message\""
    fi
  }
  fresh_res
  rm "$scratch/res/spritesheet.bin"
  check_broken "no atlas" ""
  fresh_res
  "$atlasvariant" "$res/spritesheet.bin" "$scratch/res/spritesheet.bin" truncated
  check_broken "truncated atlas" ""
  fresh_res
  "$atlasvariant" "$res/spritesheet.bin" "$scratch/res/spritesheet.bin" twopages
  check_broken "two-page atlas" "Multi-page spritesheets not supported"
  fresh_res
  "$atlasvariant" "$res/spritesheet.bin" "$scratch/res/spritesheet.bin" noboss
  check_broken "atlas without boss_label" "Not all images loaded! Got 0 out of 33"
  fresh_res
  rm "$scratch/res/screen/gameover.png"
  check_broken "no game-over picture" ""
  ;;

level_errors)
  fresh_res
  line=$(($(wc -l <"$scratch/res/level.txt") + 1))
  echo "frobnicate the saucers" >>"$scratch/res/level.txt"
  start_game
  window=$(find_window)
  sleep 2
  kill -0 "$game_pid" 2>/dev/null || fail "a level line with an error ended the game"
  grep -q "^Syntax error in line $line: " "$scratch/err" || fail "no \"Syntax error in line $line: \" line"
  "$closewindow" "$window"
  wait_exit 20
  [[ "$exit_status" == 0 ]] || fail "exit status after a level error"

  fresh_res
  printf 'push section\nwait 0s inf\n' >"$scratch/res/level.txt"
  start_game
  window=$(find_window)
  sleep 2
  grep -qxF "endless wait (level won't terminate)" "$scratch/out" || fail "no endless-wait warning"
  "$closewindow" "$window"
  wait_exit 20
  [[ "$exit_status" == 0 ]] || fail "exit status after an endless wait"
  ;;

*)
  fail "unknown case"
  ;;
esac
echo "PASS ($case_name)"
