# Starts Xvfb on the first free display number and exports DISPLAY; sets xvfb_pid.
start_virtual_display() {
  local n
  for n in $(seq 90 140); do
    if [ ! -e "/tmp/.X${n}-lock" ] && [ ! -e "/tmp/.X11-unix/X${n}" ]; then
      # In a session of its own: Ctrl-C in the terminal must not take the
      # display away from the programs on it before their caller ends them.
      setsid Xvfb ":${n}" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
      xvfb_pid=$!
      local i
      for i in $(seq 1 100); do
        [ -e "/tmp/.X11-unix/X${n}" ] && break
        sleep 0.1
      done
      export DISPLAY=":${n}"
      return 0
    fi
  done
  echo "no free display number for Xvfb" >&2
  return 1
}
