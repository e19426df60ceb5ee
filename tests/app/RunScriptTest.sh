#!/bin/bash
# What ./run.sh builds in a fresh build folder: the application and what it
# links, none of the tests, fuzz targets or benchmarks; then it starts what it
# built. The build tool is wrapped so that the build only lists what it would
# compile, and a stand-in application says it was started.
# Usage: RunScriptTest.sh <source folder>
set -euo pipefail
source_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
build="$work/build"
real_ninja=$(command -v ninja)

cat > "$work/ninja" <<STUB
#!/bin/bash
# Configure-time checks build for real; the build folder's own build is listed only.
if [ "\$PWD" != "$build" ]; then exec "$real_ninja" "\$@"; fi
targets=()
while [ \$# -gt 0 ]; do
  case \$1 in
    -j|-l|-C) shift ;;
    -*) ;;
    *) targets+=("\$1") ;;
  esac
  shift
done
"$real_ninja" -t commands "\${targets[@]}" >> "$work/commands"
mkdir -p "$build/src/app"
printf '#!/bin/sh\necho "application started"\n' > "$build/src/app/ondral"
chmod +x "$build/src/app/ondral"
STUB
chmod +x "$work/ninja"

output=$(BUILD_DIR="$build" "$source_dir/run.sh" -DCMAKE_MAKE_PROGRAM="$work/ninja" 2>&1) || {
  echo "$output"; echo "FAIL: run.sh failed"; exit 1; }
# The targets whose objects the build compiles.
built=$(grep -oE '[A-Za-z0-9_.-]+\.dir/' "$work/commands" | sort -u | sed 's|\.dir/$||')
echo "Targets built: $(echo $built)"
fail=0
grep -q "application started" <<<"$output" || { echo "FAIL: run.sh did not start the application"; fail=1; }
grep -qx "ondral" <<<"$built" || { echo "FAIL: the application is not built"; fail=1; }
if grep -E "^tests_|test_support|fuzz|bench|_fake$" <<<"$built"; then
  echo "FAIL: run.sh builds more than the application (targets above)"; fail=1
fi
exit $fail
