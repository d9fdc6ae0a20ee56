#!/usr/bin/env bash
# A level file added to the levels folder gets its own check and win tests at the next build, with
# no CMake file touched and nothing relinked by hand: a scratch project registers its levels with
# tests/level_tests.cmake, as the real build does, then a new level file appears and one build
# later CTest lists its tests (and a removed one's are gone).
#   level_files_registered_test.sh LEVEL_TESTS_CMAKE CMAKE CTEST
set -euo pipefail
rules=$1 cmake=$2 ctest=$3
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
mkdir -p "$dir/src/Levels"
cat >"$dir/src/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.20)
project(levels NONE)
enable_testing()
include("$rules")
fw_add_level_tests("\${CMAKE_CURRENT_SOURCE_DIR}/Levels" check-tool win-tool)
CMAKE
echo '{}' >"$dir/src/Levels/Level01.json"
echo '{}' >"$dir/src/Levels/Level01_Walls.json"  # a level's part, not a level
"$cmake" -S "$dir/src" -B "$dir/build" -G Ninja >/dev/null
listed() { "$ctest" --test-dir "$dir/build" -N | sed -n 's/^ *Test *#[0-9]*: //p' | sort | tr '\n' ' '; }
expect() {
  if [[ "$(listed)" != "$1" ]]; then
    echo "expected tests: $1"
    echo "listed tests:   $(listed)"
    exit 1
  fi
}
expect "level_check.Level01 level_win.Level01 "
echo '{}' >"$dir/src/Levels/Level02.json"
"$cmake" --build "$dir/build" >/dev/null
expect "level_check.Level01 level_check.Level02 level_win.Level01 level_win.Level02 "
rm "$dir/src/Levels/Level01.json"
"$cmake" --build "$dir/build" >/dev/null
expect "level_check.Level02 level_win.Level02 "
echo "a new level file is registered at the next build"
