#!/usr/bin/env bash
# Plays the real game: starts it in a scratch folder holding a copy of res/,
# on an X server of its own, finds its window, sends keys with xdotool, reads
# what the window shows and ends it. Every wait is for a condition, bounded,
# so a slow or busy machine only makes a case take longer.
#
#   game_e2e.sh CASE GAME RES_DIR CLOSEWINDOW ATLASVARIANT WINDOWPIXELS
set -euo pipefail

case_name=$1
game=$2
res=$3
closewindow=$4
atlasvariant=$5
windowpixels=$6

# Run each case on an X server of its own, so cases can run side by side
# without stealing each other's keyboard focus.
if [[ -z "${GAME_E2E_INNER:-}" ]]; then
  export GAME_E2E_INNER=1
  exec bash "$(dirname "$0")/../onscreen/ownx.sh" bash "$0" "$@"
fi

export SDL_AUDIODRIVER=dummy
# Under the sanitizer build, the leak checker's table of the suppressions it
# used would land on the game's standard error at exit; real leaks still show.
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}print_suppressions=0"
# The longest any one condition is waited for.
limit=60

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
  if [[ -n "${KEEP_SCRATCH:-}" && -n "${window:-}" ]] && timeout 10 import -window "$window" "$scratch/failed.png" 2>/dev/null; then
    echo "what the window showed: $scratch/failed.png" >&2
  fi
  for f in out err; do
    [[ -s $scratch/$f ]] && { echo "--- game std$f:" >&2; head -c 4000 "$scratch/$f" >&2; }
  done
  exit 1
}

fresh_res() {
  rm -rf "$scratch/res"
  cp -r "$res" "$scratch/res"
}

# Starts the game; "$1" closes its standard output or error ("stdout" or
# "stderr") when given.
start_game() {
  case "${1:-}" in
  stdout) (cd "$scratch" && exec "$game" >&- 2>"$scratch/err" </dev/null) & ;;
  stderr) (cd "$scratch" && exec "$game" >"$scratch/out" 2>&- </dev/null) & ;;
  *) (cd "$scratch" && exec "$game" >"$scratch/out" 2>"$scratch/err" </dev/null) & ;;
  esac
  game_pid=$!
}

alive() { [[ "$(ps -o stat= -p "$game_pid" 2>/dev/null)" == [^Z]* ]]; }

# Runs "$@" until it succeeds; fails with $1 when it has not after $limit s
# or when the game has ended meanwhile.
await() {
  local what=$1
  shift
  local deadline=$((SECONDS + limit))
  until "$@"; do
    alive || fail "$what: the game ended"
    ((SECONDS < deadline)) || fail "$what (within $limit s)"
    sleep 0.05
  done
}

# Waits for the game's window; prints its id.
find_window() {
  local id deadline=$((SECONDS + limit))
  while ((SECONDS < deadline)); do
    id=$(xdotool search --name '^Sorlith$' 2>/dev/null | head -n 1 || true)
    if [[ -n "$id" ]]; then
      echo "$id"
      return 0
    fi
    alive || fail "the game ended before its window appeared"
    sleep 0.1
  done
  fail "no window titled Sorlith within $limit s"
}

# Waits for the game to end; sets exit_status. Runs in this shell, not in a
# command substitution: only the shell that started the game can wait for it
# and learn its status.
wait_exit() {
  local deadline=$((SECONDS + limit))
  while alive; do
    ((SECONDS < deadline)) || fail "the game did not end within $limit s"
    sleep 0.1
  done
  exit_status=0
  wait "$game_pid" || exit_status=$?
  game_pid=
}

# Sets n, x and y to the count and mean position of the window's pixels of
# colour $1 (RRGGBB), in rows $2 to $3 and columns $4 to $5 when given.
seen() {
  local stats
  stats=$("$windowpixels" "$window" count "$@") || fail "the window could not be read"
  read -r n x y <<<"$stats"
}

# True when what `seen $1` finds satisfies the arithmetic condition $2 on n, x and y.
shows() {
  seen "$1"
  (($2))
}

focused() { [[ "$(xdotool getwindowfocus 2>/dev/null)" == "$window" ]]; }

start_playing() {
  fresh_res
  start_game
  window=$(find_window)
  xdotool windowfocus "$window" 2>/dev/null || true
  await "the window never got the keyboard focus" focused
  # Load is over once the ship is on screen.
  await "the ship never showed" shows "$player_mark" "n > 0"
}

press() {
  for key in "$@"; do xdotool key "$key"; done
}

# Holds the keys $3... down until the pixels of colour $1 satisfy condition $2
# (see shows), then lets them go; n, x and y are left as last seen.
hold_until() {
  local colour=$1 condition=$2 key met=0 deadline=$((SECONDS + limit))
  shift 2
  for key in "$@"; do xdotool keydown "$key"; done
  while alive && ((SECONDS < deadline)); do
    if shows "$colour" "$condition"; then
      met=1
      break
    fi
    sleep 0.02
  done
  for key in "$@"; do xdotool keyup "$key"; done
  ((met))
}

expect_stdout() {
  local expected=$1 deadline=$((SECONDS + limit))
  until [[ "$(cat "$scratch/out")" == "$expected" ]]; do
    if ((SECONDS >= deadline)) || ! alive; then
      fail "standard output was:
$(cat "$scratch/out")
expected:
$expected"
    fi
    sleep 0.05
  done
}

# A failure report: exit status 1, the report line and a stack trace.
expect_failure_report() {
  local what=$1 message=$2
  [[ "$exit_status" == 1 ]] || fail "$what: exit status $exit_status"
  # The report's first line; a native library may have written lines before it
  # (SDL's Wayland probe does when no display is set).
  local report
  report=$(grep -m 1 -E '^[A-Za-z_:]+@[^ ]+\([0-9]+\)(: .*)?$' "$scratch/err") || fail "$what: no failure report"
  grep -qxF -- "----------------" "$scratch/err" || fail "$what: no stack trace"
  if [[ -n "$message" ]]; then
    grep -qF -- "$message" <<<"$report" || fail "$what: message is not \"$message\""
  fi
}

# Waits for the ship, presses the speed key, whose line goes to standard
# output, and closes the window: the game must end with status 0. `$1` says
# how it was started.
speed_line_then_close() {
  local how=$1
  window=$(find_window)
  await "the ship never showed $how" shows "$player_mark" "n > 0"
  xdotool windowfocus "$window" 2>/dev/null || true
  await "the window never got the keyboard focus $how" focused
  press k
  "$closewindow" "$window"
  wait_exit
  [[ "$exit_status" == 0 ]] || fail "exit status $exit_status $how"
}

# Colours the harness looks for; see tools/art.
display_clear=8A2BE2
backdrop=222034
white=FFFFFF
player_mark=FFF6AA
cockpit=6EECFF
torpedo_mark=78FFD6

case "$case_name" in
clean_start)
  start_playing
  geometry=$(xdotool getwindowgeometry "$window")
  [[ "$geometry" == *"Geometry: 800x608"* ]] || fail "window geometry: $geometry"
  [[ "$(xdotool getwindowname "$window")" == "Sorlith" ]] || fail "window title"
  [[ ! -s $scratch/out && ! -s $scratch/err ]] || fail "output at a clean start"
  seen "$display_clear"
  ((n == 0)) || fail "$n pixels of the display clear colour show"
  seen "$backdrop"
  ((n > 1000)) || fail "the backdrop colour shows on only $n pixels"
  # The city fills the bottom band of the field.
  city=$("$windowpixels" "$window" other "$backdrop" 448 607)
  ((city > 40000)) || fail "the city covers only $city pixels of the bottom band"
  # The full rewind meter: 400 x 8 play-field units of white at the top left.
  seen "$white" 0 15
  ((n >= 800 * 16)) || fail "the full rewind meter shows only $n white pixels"
  seen "$player_mark"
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
  # The current speed closes in on the resting speed, 2 % of the gap left per
  # second: the picture comes to rest, then stays so over a second of world
  # time (the world clock follows the real clock, whatever the frame rate).
  at_rest() {
    local before after
    before=$("$windowpixels" "$window" hash) || return 1
    sleep 1
    after=$("$windowpixels" "$window" hash) || return 1
    [[ "$before" == "$after" ]]
  }
  await "at resting speed 0 the picture still changes" at_rest
  ;;

movement)
  start_playing
  # A world at rest keeps enemies away; the ship still moves, at half speed.
  press j j j j
  expect_stdout "World speed down (0.75)
World speed down (0.5)
World speed down (0.25)
World speed down (0)"
  seen "$player_mark"
  y0=$y
  hold_until "$player_mark" "n > 0 && x > 760" Right || fail "holding right never took the ship to the right edge ($n at $x,$y)"
  ((y > y0 - 8 && y < y0 + 8)) || fail "holding right moved the ship from row $y0 to $y"
  # Held on against the edge while moving down: the ship stays at the edge.
  hold_until "$player_mark" "n > 0 && x > 760 && y > 570" Right Down ||
    fail "holding right and down left the ship at $x,$y ($n)"
  # The ship's centre stops at the left edge, which puts its engine glow (at
  # the tail) off screen while the cockpit stays in view, also when the ship
  # is held on against the edge while it moves up; had it gone on past the
  # edge, the cockpit would have left the screen too. At the top edge the
  # rewind meter, drawn last, covers the ship. The cockpit is looked for only
  # in the band along the left edge where the ship now is: a saucer stopped
  # elsewhere on the field may show its colour too.
  hold_until "$player_mark" "n == 0" Left || fail "holding left kept the engine glow in view at $x,$y"
  xdotool keydown Left keydown Up
  pinned=-1
  deadline=$((SECONDS + limit))
  while alive && ((SECONDS < deadline)); do
    seen "$cockpit" 0 607 0 79
    ((n > 0)) || break
    ((x < 40 && y < 450)) && pinned=$y
    sleep 0.02
  done
  xdotool keyup Left keyup Up
  ((n == 0)) || fail "holding left and up never took the ship under the meter ($n at $x,$y)"
  ((pinned >= 0)) || fail "holding left and up did not keep the cockpit at the left edge"
  # Away from the corner the glow comes into view again near it.
  hold_until "$player_mark" "n > 0" Right Down || fail "moving away from the top left corner never showed the glow"
  ((x < 200 && y < 200)) || fail "moving away from the top left corner showed the glow first at $x,$y"
  ;;

rewind)
  start_playing
  hold_until "$torpedo_mark" "n > 0 && x > 400" x || fail "no torpedo flies right of the ship ($n at x $x)"
  # Torpedoes leave the field 0.8 s after launch; rewinding brings them back,
  # then takes them away again once it passes their launch.
  await "the torpedoes never left the field" shows "$torpedo_mark" "n == 0"
  xdotool keydown Shift_L
  await "rewinding never brought the torpedoes back" shows "$torpedo_mark" "n > 0"
  await "torpedoes still show after rewinding past their launch" shows "$torpedo_mark" "n == 0"
  await "the rewind meter did not empty" shows "$white" "n < 100" 0 15
  xdotool keyup Shift_L
  [[ ! -s $scratch/err ]] || fail "standard error while playing"
  ;;

close)
  start_playing
  "$closewindow" "$window"
  wait_exit
  [[ "$exit_status" == 0 ]] || fail "closing the window gave exit status $exit_status"
  [[ ! -s $scratch/err ]] || fail "standard error at close"
  ;;

no_display)
  # Without a display the game cannot open its window: it ends with the
  # failure report instead of playing where nobody sees it.
  fresh_res
  (cd "$scratch" && unset DISPLAY && exec "$game" >"$scratch/out" 2>"$scratch/err" </dev/null) &
  game_pid=$!
  wait_exit
  expect_failure_report "no display" ""
  ;;

no_audio)
  # The audio device fails after the window is up: the game ends with the
  # failure report and status 1, not with a crash on its way out.
  fresh_res
  export SDL_AUDIODRIVER=bogus
  start_game
  wait_exit
  expect_failure_report "no audio device" "Audio target 'bogus' not available"
  ;;

broken_resources)
  # Each broken resource ends the game with status 1 and the failure report.
  check_broken() {
    start_game
    wait_exit
    expect_failure_report "$@"
  }
  fresh_res
  rm "$scratch/res/spritesheet.bin"
  check_broken "no atlas" ""
  fresh_res
  "$atlasvariant" "$res/spritesheet.bin" "$scratch/res/spritesheet.bin" truncated
  check_broken "truncated atlas" ""
  fresh_res
  "$atlasvariant" "$res/spritesheet.bin" "$scratch/res/spritesheet.bin" twopages
  check_broken "two-page atlas" "res/spritesheet.bin: Multi-page spritesheets not supported"
  fresh_res
  "$atlasvariant" "$res/spritesheet.bin" "$scratch/res/spritesheet.bin" noboss
  check_broken "atlas without boss_label" "res/spritesheet.bin: Not all images loaded! Got 0 out of 33"
  fresh_res
  rm "$scratch/res/screen/gameover.png"
  check_broken "no game-over picture" ""
  # Broken content is reported with the file it is in, and the script's line.
  fresh_res
  "$atlasvariant" "$res/spritesheet.bin" "$scratch/res/spritesheet.bin" outside
  check_broken "an image outside its page" "res/spritesheet.bin: Image 'player' at 60000, "
  fresh_res
  "$atlasvariant" - "$scratch/res/spritesheet.png" onepixel
  check_broken "a page of one pixel" "lies outside its page res/spritesheet.png of 1 x 1 pixels"
  fresh_res
  echo "no atlas" >"$scratch/res/spritesheet.bin"
  check_broken "no atlas inside" "res/spritesheet.bin: Passed data is not a crunch file"
  fresh_res
  head -c 100 "$res/screen/gameover.png" >"$scratch/res/screen/gameover.png"
  check_broken "a cut game-over picture" "res/screen/gameover.png: Error reading the PNG file."
  fresh_res
  : >"$scratch/res/entities/saucer.json"
  line=$(grep -n -m 1 'saucer.json$' "$scratch/res/level.txt" | cut -d: -f1)
  check_broken "an empty builder file" \
    "res/level.txt: Error in line $line: res/entities/saucer.json: entity builder file must be a json object"
  fresh_res
  line=$(($(wc -l <"$scratch/res/level.txt") + 1))
  echo 'patch saucer {"hp" 2}' >>"$scratch/res/level.txt"
  check_broken "malformed JSON in a statement" "res/level.txt: Error in line $line: Malformed JSON at column 20: "
  ;;

level_errors)
  fresh_res
  line=$(($(wc -l <"$scratch/res/level.txt") + 1))
  echo "frobnicate the saucers" >>"$scratch/res/level.txt"
  start_game
  window=$(find_window)
  # The ship on screen: load is over and frames are running.
  await "the game never showed the ship after a level error" shows "$player_mark" "n > 0"
  grep -q "^Syntax error in line $line: " "$scratch/err" || fail "no \"Syntax error in line $line: \" line"
  "$closewindow" "$window"
  wait_exit
  [[ "$exit_status" == 0 ]] || fail "exit status $exit_status after a level error"

  fresh_res
  printf 'push section\nwait 0s inf\n' >"$scratch/res/level.txt"
  start_game
  window=$(find_window)
  warned() { grep -qxF "endless wait (level won't terminate)" "$scratch/out"; }
  await "no endless-wait warning" warned
  "$closewindow" "$window"
  wait_exit
  [[ "$exit_status" == 0 ]] || fail "exit status $exit_status after an endless wait"
  ;;

irregular_music)
  # Tracks that are FIFOs leave the game silent, not waiting on them for a writer.
  fresh_res
  for track in nebulawaltz nebulawaltz-main; do
    rm "$scratch/res/music/$track.mp3"
    mkfifo "$scratch/res/music/$track.mp3"
  done
  start_game
  window=$(find_window)
  await "the ship never showed with FIFOs for tracks" shows "$player_mark" "n > 0"
  "$closewindow" "$window"
  wait_exit
  [[ "$exit_status" == 0 ]] || fail "exit status $exit_status with FIFOs for tracks"
  ;;

closed_streams)
  # Started with standard output or error closed, the game must not write
  # into the next descriptor it opens (its X connection): a speed line, or a
  # level error, written there would leave it waiting on the X server for ever.
  for stream in stdout stderr; do
    fresh_res
    echo "frobnicate the saucers" >>"$scratch/res/level.txt"
    start_game "$stream"
    speed_line_then_close "with $stream closed"
  done
  ;;

server_death)
  # The X server goes away while the game plays, killed or asked to end: the
  # game ends within a few seconds with status 1 and a report (its own, or
  # Xlib's when Xlib finds the server gone first), never spinning in a swap
  # on the broken connection. It may go at any point of a frame, so a few
  # times each way.
  for signal in KILL TERM KILL TERM KILL TERM; do
    mkfifo "$scratch/display"
    Xvfb -displayfd 3 -noreset -screen 0 1280x1024x24 -nolisten tcp 3>"$scratch/display" 2>/dev/null &
    server=$!
    read -r -t 30 number <"$scratch/display" || fail "Xvfb did not start"
    rm "$scratch/display"
    DISPLAY=":$number" start_playing
    kill -"$signal" "$server"
    wait "$server" 2>/dev/null || true
    limit=10 wait_exit
    [[ "$exit_status" == 1 ]] || fail "the server ended by SIG$signal: exit status $exit_status"
    grep -qE '^platform::Exception@[^ ]+\([0-9]+\): Lost the connection to the display$|^X connection to :[0-9]+ broken|^XIO: ' \
      "$scratch/err" || fail "the server ended by SIG$signal: no report"
  done
  ;;

closed_pipes)
  # Started with standard output and error on a pipe whose reader has gone,
  # the game's writes fail and are dropped: a level error while loading and a
  # speed line while playing must not end it. The FIFO is opened both ways
  # first, so that the write end opens without waiting for a reader, and the
  # only reader then closes before the game starts.
  fresh_res
  echo "frobnicate the saucers" >>"$scratch/res/level.txt"
  mkfifo "$scratch/pipe"
  exec {reader}<>"$scratch/pipe" {writer}>"$scratch/pipe"
  exec {reader}<&-
  (cd "$scratch" && exec "$game" >&"$writer" 2>&"$writer" </dev/null) &
  game_pid=$!
  exec {writer}>&-
  speed_line_then_close "with output to a closed pipe"
  ;;

*)
  fail "unknown case"
  ;;
esac
echo "PASS ($case_name)"
