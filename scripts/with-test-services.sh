#!/bin/bash
# Runs a command inside the services the integration tests need, all private
# to this run and gone when it ends: Xvfb, a D-Bus session, an unlocked
# gnome-keyring (Secret Service) and a PulseAudio server whose virtual
# microphone "vmic" records what is played to the sink "vsink".
set -euo pipefail

export XDG_RUNTIME_DIR="$(mktemp -d)"
chmod 700 "$XDG_RUNTIME_DIR"
export ONDRAL_TEST_HOME="$(mktemp -d)"
export HOME="$ONDRAL_TEST_HOME"
export XDG_CONFIG_HOME="$HOME/.config" XDG_DATA_HOME="$HOME/.local/share" XDG_CACHE_HOME="$HOME/.cache"
trap 'rm -rf "$XDG_RUNTIME_DIR" "$ONDRAL_TEST_HOME"' EXIT

inner="$XDG_RUNTIME_DIR/inner.sh"
cat > "$inner" <<'INNER'
set -uo pipefail
pulseaudio --daemonize=yes --exit-idle-time=-1 --disallow-exit=yes -n \
  --load=module-native-protocol-unix \
  --load="module-null-sink sink_name=vsink" \
  --load="module-remap-source master=vsink.monitor source_name=vmic source_properties=device.description=VirtualMic" \
  >/dev/null 2>&1 || echo "warning: PulseAudio did not start; audio tests will report it"
for _ in $(seq 50); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
pactl set-default-source vmic >/dev/null 2>&1 || true
printf ci | gnome-keyring-daemon --daemonize --unlock --components=secrets >/dev/null 2>&1 \
  || echo "warning: gnome-keyring did not start; keyring tests will report it"
"$@"
status=$?
pulseaudio --kill >/dev/null 2>&1 || true
exit $status
INNER

exec xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" dbus-run-session -- bash "$inner" "$@"
