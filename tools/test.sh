#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: a normal build, then an
# AddressSanitizer + UndefinedBehaviorSanitizer build with bounded fuzzing, then the threaded
# suites under ThreadSanitizer; all headless.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh

export SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null MESA_SHADER_CACHE_DISABLE=true KES_NO_DIALOGS=1
unset DISPLAY WAYLAND_DISPLAY || true
jobs=$(nproc 2>/dev/null || echo 2)
# Each build here is made once: the test framework's headers are precompiled, and the tests' own
# code is compiled without optimisation (the code under test keeps each build's).
test_opts=(-DKES_PCH=ON -DKES_TEST_COMPILE_OPTIONS=-O0)

echo "== normal build"
# Optimised without debug information: the tests run as the game does, and the build stays quick.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" "${test_opts[@]}" >/dev/null
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"

echo "== sanitizer build (ASan + UBSan)"
# -O1 with line tables only, the usual sanitizer setting: reports keep their file and line, and the
# tests, which load the whole game's content, run about 2.5 times faster than unoptimised.
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Sanitize -DKES_SANITIZE=ON \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_C_FLAGS="-O1 -gline-tables-only" -DCMAKE_CXX_FLAGS="-O1 -gline-tables-only" "${test_opts[@]}" >/dev/null
cmake --build build-asan -j "$jobs" --target kes_all_tests
ctest --test-dir build-asan --output-on-failure -j "$jobs"

echo "== fuzzing the readers of untrusted bytes (bounded)"
KES_FUZZ_BUILD="$PWD/build-asan" bash tools/run_fuzzers.sh "${KES_FUZZ_SECONDS:-15}"

echo "== thread sanitizer (the suites whose threads share data)"
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=Sanitize -DKES_TSAN=ON \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_C_FLAGS="-O1 -gline-tables-only" -DCMAKE_CXX_FLAGS="-O1 -gline-tables-only" "${test_opts[@]}" >/dev/null
cmake --build build-tsan -j "$jobs" --target core_tests repository_tests audio_tests shell_thread_tests
export TSAN_OPTIONS=halt_on_error=1
build-tsan/tests/core_tests --gtest_filter='Threads.*:Loader.*'
build-tsan/tests/repository_tests --gtest_filter='RepositoryThreads*'
build-tsan/tests/audio_tests
# The game's start-up: the loading worker beside the loading screen, and closing while it loads.
TSAN_OPTIONS="halt_on_error=1 suppressions=$PWD/tools/tsan_gl.supp" \
  build-tsan/tests/shell_thread_tests --gtest_filter='Startup.*:LoaderScreen.*'
echo "== all tests passed"
