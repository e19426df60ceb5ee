#!/bin/bash
# Runs a command inside the services the integration tests need, all private
# to this run and gone when it ends: Xvfb, a D-Bus session, an unlocked
# gnome-keyring (Secret Service) and a PulseAudio server whose virtual
# microphone "vmic" records what is played to the sink "vsink".
#
# ONDRAL_TEST_AUDIO=pipewire serves the same sink and microphone from
# PipeWire (pipewire, wireplumber, pipewire-pulse) instead, the sound server
# of most current desktops; it sees no sound card or Bluetooth device of the
# machine. The packages come with ONDRAL_TEST_AUDIO=pipewire scripts/install-deps.sh.
set -euo pipefail

export XDG_RUNTIME_DIR="$(mktemp -d)"
chmod 700 "$XDG_RUNTIME_DIR"
export ONDRAL_TEST_HOME="$(mktemp -d)"
export HOME="$ONDRAL_TEST_HOME"
export XDG_CONFIG_HOME="$HOME/.config" XDG_DATA_HOME="$HOME/.local/share" XDG_CACHE_HOME="$HOME/.cache"

inner="$XDG_RUNTIME_DIR/inner.sh"
cat > "$inner" <<'INNER'
set -uo pipefail
if [ "${ONDRAL_TEST_AUDIO:-pulseaudio}" = pipewire ]; then
  for dir in main bluetooth; do mkdir -p "$XDG_CONFIG_HOME/wireplumber/$dir.lua.d"; done
  printf 'alsa_monitor.enabled = false\nv4l2_monitor.enabled = false\nlibcamera_monitor.enabled = false\n' \
    > "$XDG_CONFIG_HOME/wireplumber/main.lua.d/60-ondral-tests.lua"
  echo 'bluez_monitor.enabled = false' > "$XDG_CONFIG_HOME/wireplumber/bluetooth.lua.d/60-ondral-tests.lua"
  pipewire >"$XDG_RUNTIME_DIR/pipewire.log" 2>&1 &
  for _ in $(seq 50); do [ -S "$XDG_RUNTIME_DIR/pipewire-0" ] && break; sleep 0.1; done
  wireplumber >"$XDG_RUNTIME_DIR/wireplumber.log" 2>&1 &
  pipewire-pulse >"$XDG_RUNTIME_DIR/pipewire-pulse.log" 2>&1 &
  for _ in $(seq 50); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
  pactl load-module module-null-sink sink_name=vsink >/dev/null \
    && pactl load-module module-remap-source master=vsink.monitor source_name=vmic \
         source_properties=device.description=VirtualMic >/dev/null \
    || echo "warning: PipeWire did not start; audio tests will report it"
  # The session manager takes a moment to publish the new nodes.
  for _ in $(seq 50); do pactl list short sources 2>/dev/null | grep -q vmic && break; sleep 0.1; done
else
  pulseaudio --daemonize=yes --exit-idle-time=-1 --disallow-exit=yes -n \
    --load=module-native-protocol-unix \
    --load="module-null-sink sink_name=vsink" \
    --load="module-remap-source master=vsink.monitor source_name=vmic source_properties=device.description=VirtualMic" \
    >/dev/null 2>&1 || echo "warning: PulseAudio did not start; audio tests will report it"
  for _ in $(seq 50); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
fi
pactl set-default-source vmic >/dev/null 2>&1 || true
printf ci | gnome-keyring-daemon --daemonize --unlock --components=secrets >/dev/null 2>&1 \
  || echo "warning: gnome-keyring did not start; keyring tests will report it"
"$@"
status=$?
pulseaudio --kill >/dev/null 2>&1 || true
kill $(jobs -p) 2>/dev/null  # PipeWire's three servers
exit $status
INNER

# The X server picks its own display number (-displayfd): one whose sockets it
# can all bind. Choosing by lock files alone (xvfb-run -a) can collide with a
# server of another session that shares the abstract socket namespace, and
# then clients reach that server instead of this one. -noreset: by default the
# server resets whenever its last client leaves, and a test that connects
# during that reset is refused. -maxbigreqsize 1: requests of 4 MiB at most
# instead of 16, so a clipboard of a few MiB already goes in increments and
# the tests that need that move a quarter of the data.
export XAUTHORITY="$XDG_RUNTIME_DIR/Xauthority"
cookie="$(mcookie)"
xauth -q -f "$XDG_RUNTIME_DIR/Xserverauth" add :0 . "$cookie" 2>/dev/null
Xvfb -displayfd 3 -auth "$XDG_RUNTIME_DIR/Xserverauth" -screen 0 1280x1024x24 -nolisten tcp -noreset -maxbigreqsize 1 \
  3>"$XDG_RUNTIME_DIR/display" >"$XDG_RUNTIME_DIR/Xvfb.log" 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null; rm -rf "$XDG_RUNTIME_DIR" "$ONDRAL_TEST_HOME"' EXIT
for _ in $(seq 100); do [ -s "$XDG_RUNTIME_DIR/display" ] && break; sleep 0.05; done
[ -s "$XDG_RUNTIME_DIR/display" ] || { echo "error: Xvfb did not start:" >&2; cat "$XDG_RUNTIME_DIR/Xvfb.log" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$XDG_RUNTIME_DIR/display")"
xauth -q add "$DISPLAY" . "$cookie" 2>/dev/null

# The D-Bus session has a configuration of its own: it starts no service on
# demand, so the daemons installed on this machine (a notification server,
# say) never join the tests' bus; what runs there, the tests started.
cat > "$XDG_RUNTIME_DIR/session.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <keep_umask/>
  <listen>unix:dir=$XDG_RUNTIME_DIR</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF

dbus-run-session --config-file="$XDG_RUNTIME_DIR/session.conf" -- bash "$inner" "$@"
