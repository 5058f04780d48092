#!/usr/bin/env bash
# The window back end on a virtual X server: keys typed with xdotool reach the program, an F12
# screenshot of a page has the same pixels as the headless snapshot of that page (a mode 12
# page, the mode 13 page and the text screen), the window shows a mode 12 page enlarged pixel
# for pixel (where xwd exists), Escape ends the program with exit code 0, and full screen works
# without a window manager and under one (openbox).
# Skips (exit 77) where Xvfb or xdotool is missing. Every wait is for a condition (a title, a
# file, a geometry), not a sleep that guesses how long something takes, so that load only
# makes the test slower; each part gives up after 90 s.
#   window_test.sh BUILD_DIR SOURCE_DIR
set -uo pipefail
build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)
demo=$build/bin/vecfont-demo
pixels=$build/bin/window_pixels
fonts=$source/fonts

for tool in Xvfb xdotool; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "SKIP: $tool is not installed (scripts/install-deps.sh installs it)"
    exit 77
  fi
done

work=$(mktemp -d)
xvfb_pid=
demo_pid=
cleanup() {
  [ -n "$demo_pid" ] && kill "$demo_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
# Generous: a part takes a few seconds, under the sanitizers on a machine loaded to twice its cores.
part_seconds=90
deadline=$((SECONDS + part_seconds))
failures=0
# Wall-clock time in microseconds (bash's EPOCHREALTIME, with its decimal point taken out).
now_us() {
  local t=$EPOCHREALTIME
  echo $((10#${t//[.,]/}))
}

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# Xvfb picks a free display itself and names it on the descriptor given.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
until [ -s "$work/display" ]; do
  if [ $SECONDS -ge $deadline ] || ! kill -0 "$xvfb_pid" 2>/dev/null; then
    echo "SKIP: Xvfb did not start"
    cat "$work/xvfb.log"
    exit 77
  fi
  sleep 0.1
done
export DISPLAY=:$(head -n1 "$work/display")
export SDL_AUDIODRIVER=dummy
# Under the sanitizers: the X, D-Bus and GL libraries keep memory to the end on purpose; the
# program's own leaks are caught by the headless tests.
export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0

# The window's title names the key wait it is at: "vecfont - key wait N".
window=
await_key_wait() {
  window=
  while [ $SECONDS -lt $deadline ]; do
    window=$(xdotool search --name "^vecfont - key wait $1\$" 2>/dev/null | head -n1)
    if [ -n "$window" ]; then
      xdotool mousemove --window "$window" 20 20 windowfocus "$window" 2>/dev/null
      return 0
    fi
    if ! kill -0 "$demo_pid" 2>/dev/null; then
      fail "the program ended before key wait $1"
      return 1
    fi
    sleep 0.05
  done
  fail "no key wait $1 within the time limit"
  return 1
}

# F12 at the current key wait; compares the picture with a headless snapshot.
screenshot_matches() {
  local shot=$1 reference=$2
  xdotool key F12
  # The file is written under a temporary name and renamed: once it is there it is whole.
  while [ ! -s "$shot" ] && [ $SECONDS -lt $deadline ]; do sleep 0.05; done
  if ! "$pixels" "$shot" "$reference"; then
    fail "$(basename "$shot") differs from $(basename "$reference")"
  fi
}

# Waits for the program to end; its exit code goes to $rc.
await_end() {
  rc=
  while kill -0 "$demo_pid" 2>/dev/null && [ $SECONDS -lt $deadline ]; do sleep 0.05; done
  if kill -0 "$demo_pid" 2>/dev/null; then
    fail "the program did not end"
    return
  fi
  wait "$demo_pid"
  rc=$?
  demo_pid=
}

run_window() {
  (cd "$1" && exec "$demo" --display window --speed max "${@:2}") >"$1/out.log" 2>&1 &
  demo_pid=$!
}

# 1. The demonstration: pages 2 (mode 12) and 6 (mode 13) against the headless run.
mkdir -p "$work/headless" "$work/window"
"$demo" --display headless --fonts "$fonts" --snapshots "$work/headless" >/dev/null 2>&1 ||
  fail "the headless run failed"
run_window "$work/window" --fonts "$fonts"
for wait in 1 2 3 5 6 7; do
  await_key_wait $wait || break
  case $wait in
    2)
      screenshot_matches "$work/window/vecfont-01.png" "$work/headless/02.png"
      # What the window shows: the page enlarged by the window's scale, pixel for pixel.
      if command -v xwd >/dev/null 2>&1; then
        xwd -id "$window" -silent >"$work/window/page2.xwd"
        "$pixels" --window "$work/window/page2.xwd" "$work/headless/02.png" ||
          fail "the window does not show page 2 as its snapshot"
      else
        echo "note: xwd is not installed, the window's own picture is not compared"
      fi
      ;;
    6) screenshot_matches "$work/window/vecfont-02.png" "$work/headless/06.png" ;;
  esac
  # Letters, a key without a character and Return go on; Escape ends the program. At wait 3
  # two keys: the second is kept for wait 4.
  case $wait in
    1) xdotool type a ;;
    3) xdotool key Right Return ;;
    7) xdotool key Escape ;;
    *) xdotool key space ;;
  esac
done
await_end
[ "$rc" = 0 ] || fail "exit code after Escape: $rc, expected 0"

# 2. The text screen: a missing font's message, then any key ends the program with exit code 1.
deadline=$((SECONDS + part_seconds))
mkdir -p "$work/textwin" "$work/textheadless" "$work/nofonts"
"$demo" --display headless --keys x --fonts "$work/nofonts" --snapshots "$work/textheadless" \
  >/dev/null 2>&1
run_window "$work/textwin" --fonts "$work/nofonts"
if await_key_wait 1; then
  screenshot_matches "$work/textwin/vecfont-01.png" "$work/textheadless/01.png"
  xdotool type x
  # The window stays with the report until one more key.
  while [ $SECONDS -lt $deadline ] &&
    [ -z "$(xdotool search --name '^vecfont - ended' 2>/dev/null)" ]; do sleep 0.05; done
  xdotool key space
fi
await_end
[ "$rc" = 1 ] || fail "exit code after a missing font: $rc, expected 1"

# 3. Closing the window ends the program at once with exit code 0: at a key wait, and while
#    the closing animation is drawn at the normal pace.
close_window() {
  python3 - "$1" <<'PY'
import ctypes, sys
x = ctypes.CDLL("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XInternAtom.restype = ctypes.c_ulong
x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                ("data", ctypes.c_long * 5), ("pad", ctypes.c_long * 12)]
display = x.XOpenDisplay(None)
event = ClientMessage(type=33, display=display, window=int(sys.argv[1]), format=32)
event.message_type = x.XInternAtom(display, b"WM_PROTOCOLS", 0)
event.data[0] = x.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                         ctypes.c_void_p]
x.XSendEvent(display, int(sys.argv[1]), 0, 0, ctypes.byref(event))
x.XCloseDisplay.argtypes = [ctypes.c_void_p]
x.XCloseDisplay(display)
PY
}
if command -v python3 >/dev/null 2>&1 && python3 -c 'import ctypes; ctypes.CDLL("libX11.so.6")' 2>/dev/null; then
  deadline=$((SECONDS + part_seconds))
  mkdir -p "$work/close"
  run_window "$work/close" --fonts "$fonts"
  await_key_wait 1 && xdotool key space
  if await_key_wait 2; then
    close_window "$window"
    await_end
    [ "$rc" = 0 ] || fail "exit code after closing the window at a key wait: $rc, expected 0"
  fi
  deadline=$((SECONDS + part_seconds))
  (cd "$work/close" && exec "$demo" --display window --fonts "$fonts") >"$work/close/out.log" 2>&1 &
  demo_pid=$!
  if await_key_wait 1; then
    for wait in 2 3 4 5 6 7 8 9 10 11; do
      xdotool key space
      await_key_wait $wait || break
    done
    # The animation after the eleventh page takes seconds at the normal pace (at least
    # about 4.6 s: 3900 statements of 1.2 ms, less the pace's 50 ms of slack); close it midway.
    # It starts when the key is taken, which the title shows: plain "vecfont" while drawing.
    xdotool key space
    while [ -z "$(xdotool search --name '^vecfont$' 2>/dev/null)" ] && [ $SECONDS -lt $deadline ] &&
      kill -0 "$demo_pid" 2>/dev/null; do sleep 0.02; done
    started=$(now_us)
    sleep 1
    if [ -z "$(xdotool search --name '^vecfont$' 2>/dev/null)" ]; then
      fail "the closing animation was not being drawn a second after it began, at the normal pace"
    fi
    close_window "$window"
    await_end
    [ "$rc" = 0 ] || fail "exit code after closing the window while drawing: $rc, expected 0"
    # A close heeded only at the animation's end would end the program 4.6 s after it began.
    ended=$((($(now_us) - started) / 1000))
    [ $ended -lt 4000 ] ||
      fail "closing the window while drawing ended the program only ${ended} ms after the animation began"
  fi
else
  echo "note: python3 with libX11 is missing, closing the window is not tested"
fi

# 4. Full screen on this bare X server (no window manager runs here): Alt+Enter makes the
#    window itself cover the screen, the page enlarged and centred on black, and a second
#    Alt+Enter puts it back where it was; --fullscreen starts so.
geometry() {
  xwininfo -id "$1" 2>/dev/null | awk '/Absolute upper-left X/ {x = $NF} /Absolute upper-left Y/ {y = $NF}
    /Width:/ {w = $NF} /Height:/ {h = $NF} END {print x "," y " " w "x" h}'
}
# Waits until the window has the geometry $2 (up to the part's time limit); says what it has
# else.
await_geometry() {
  local now
  while :; do
    now=$(geometry "$1")
    [ "$now" = "$2" ] && return 0
    if [ $SECONDS -ge $deadline ]; then
      fail "$3: the window is at $now, expected $2"
      return 1
    fi
    sleep 0.05
  done
}
screen_geometry="0,0 $(xwininfo -root | awk '/Width:/ {w = $NF} /Height:/ {h = $NF} END {print w "x" h}')"
deadline=$((SECONDS + part_seconds))
mkdir -p "$work/full"
run_window "$work/full" --fonts "$fonts" --scale 1
if await_key_wait 1 && xdotool key space && await_key_wait 2; then
  before=$(geometry "$window")
  xdotool key alt+Return
  if await_geometry "$window" "$screen_geometry" "full screen with Alt+Enter" &&
    command -v xwd >/dev/null 2>&1; then
    # The picture follows the new size at the next frame.
    shown=1
    while [ $SECONDS -lt $deadline ]; do
      xwd -id "$window" -silent >"$work/full/page2.xwd"
      "$pixels" --fullscreen "$work/full/page2.xwd" "$work/headless/02.png" >/dev/null 2>&1 &&
        { shown=0; break; }
      sleep 0.1
    done
    [ $shown = 0 ] || { "$pixels" --fullscreen "$work/full/page2.xwd" "$work/headless/02.png";
      fail "full screen does not show page 2 enlarged and centred"; }
  fi
  xdotool key alt+Return
  await_geometry "$window" "$before" "back from full screen with a second Alt+Enter"
  xdotool key Escape
fi
await_end
[ "$rc" = 0 ] || fail "exit code after full screen and Escape: $rc, expected 0"

deadline=$((SECONDS + part_seconds))
run_window "$work/full" --fonts "$fonts" --fullscreen
if await_key_wait 1; then
  await_geometry "$window" "$screen_geometry" "started with --fullscreen"
  xdotool key Escape
fi
await_end
[ "$rc" = 0 ] || fail "exit code after --fullscreen and Escape: $rc, expected 0"

# 5. The same under a window manager (openbox, where installed): full screen is the manager's,
#    and a second Alt+Enter gives the window back its place and size.
if command -v openbox >/dev/null 2>&1; then
  deadline=$((SECONDS + part_seconds))
  openbox --sm-disable >"$work/openbox.log" 2>&1 &
  wm_pid=$!
  # The manager names itself on the root window once it runs.
  until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
    if [ $SECONDS -ge $deadline ] || ! kill -0 "$wm_pid" 2>/dev/null; then
      fail "openbox did not start"
      cat "$work/openbox.log"
      break
    fi
    sleep 0.1
  done
  mkdir -p "$work/managed"
  run_window "$work/managed" --fonts "$fonts" --scale 1
  if await_key_wait 1; then
    # The manager has framed and placed the window once it names the frame's extents on it
    # and the window stays where it is.
    before=
    while [ $SECONDS -lt $deadline ]; do
      if xprop -id "$window" _NET_FRAME_EXTENTS 2>/dev/null | grep -q '='; then
        now=$(geometry "$window")
        [ "$now" = "$before" ] && break
        before=$now
      fi
      sleep 0.1
    done
    xdotool key alt+Return
    await_geometry "$window" "$screen_geometry" "full screen under a window manager"
    xdotool key alt+Return
    await_geometry "$window" "$before" "back from full screen under a window manager"
    xdotool key Escape
  fi
  await_end
  [ "$rc" = 0 ] || fail "exit code under a window manager: $rc, expected 0"
  kill "$wm_pid" 2>/dev/null
  wait "$wm_pid" 2>/dev/null
else
  echo "note: openbox is not installed, full screen under a window manager is not tested"
fi

if [ $failures -ne 0 ]; then
  echo "window test: $failures failure(s)"
  for log in "$work"/*/out.log; do echo "--- $log"; cat "$log"; done
  exit 1
fi
echo "window test: passed"
