#!/usr/bin/env bash
# tools/record_video on a handful of small frames of Level1: the frames it leaves without ffmpeg,
# the video it makes with it, and the command lines it refuses.
#   tests/tools/record_video_test.sh path/to/yearshot
set -euo pipefail
binary=$1
tool=$(cd "$(dirname "$0")/../.." && pwd)/tools/record_video
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() {
  echo "record_video_test: $1" >&2
  exit 1
}

script=$tmp/session.jsonl
printf '%s\n' '# recording: {"scene":"Level1","seed":1,"width":90,"height":160}' \
  '{"t":0.05,"press":[0.5,0.4]}' '{"t":0.066667,"release":[0.5,0.4]}' >"$script"

# Without ffmpeg the frames stay where asked, named by frame number, and the tool says so.
FFMPEG=/nonexistent/ffmpeg "$tool" "$script" "$tmp/out.mp4" --every 3 --until 0.1 --frames "$tmp/frames" \
  --binary "$binary" 2>"$tmp/err" || fail "exit $? without ffmpeg: $(cat "$tmp/err")"
grep -q "ffmpeg is not installed" "$tmp/err" || fail "no word of the missing ffmpeg: $(cat "$tmp/err")"
frames=$(cd "$tmp/frames" && echo frame-*.png)
[ "$frames" = "frame-000003.png frame-000006.png" ] || fail "frames: $frames"
[ ! -e "$tmp/out.mp4" ] || fail "a video without ffmpeg"

# Frames of an earlier run would be joined into the video: a folder holding some is refused.
if "$tool" "$script" "$tmp/again.mp4" --until 0.1 --frames "$tmp/frames" --binary "$binary" 2>/dev/null; then
  fail "a frames folder that already holds frames was taken"
fi
for bad in "--every 0" "--scale wide" "--frobnicate 1"; do
  # shellcheck disable=SC2086 # each case is an option and its value
  "$tool" "$script" $bad --binary "$binary" 2>/dev/null && fail "took $bad"
  code=$?
  [ "$code" -eq 2 ] || fail "exit $code for $bad, not 2"
done

if command -v ffmpeg >/dev/null 2>&1; then
  "$tool" "$script" "$tmp/out.gif" --every 3 --until 0.1 --binary "$binary" >"$tmp/said" 2>&1 ||
    fail "exit $? with ffmpeg: $(cat "$tmp/said")"
  [ "$(head -c 6 "$tmp/out.gif")" = "GIF89a" ] || fail "out.gif is no GIF"
fi
echo "record_video_test: ok"
