# Sourced by the scripts: `timed NAME command...` runs the command and then
# prints how long that phase took, so a slow CI run shows where its time
# went.
timed() {
  local name=$1 start end rc=0
  shift
  start=$(date +%s%N)
  "$@" || rc=$?
  end=$(date +%s%N)
  local ms=$(((end - start) / 1000000))
  printf '== %-10s %5d.%d s%s\n' "$name" $((ms / 1000)) $((ms % 1000 / 100)) \
    "$([ $rc = 0 ] || echo "  (failed, exit $rc)")" >&2
  return $rc
}
