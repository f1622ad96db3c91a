#!/bin/sh
# screenshot_test.sh PNG WxH CHECKER -- PROGRAM ARGS...: PROGRAM ARGS --screenshot PNG draws a
# real window and saves it; CHECKER (the GL test program) then checks the picture has the size
# WxH and shows a scene rather than a blank screen.
set -eu
png=$1
size=$2
checker=$3
shift 4
if [ -z "${DISPLAY:-}" ]; then
  echo "no display: scripts/test starts one, or run ctest under xvfb-run" >&2
  exit 1
fi
rm -f "$png"
"$@" --screenshot "$png"
CLAW_DEMO_PNG=$png CLAW_DEMO_SIZE=$size "$checker" --gtest_filter='DemoScreenshot.*'
