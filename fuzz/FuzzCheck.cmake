# Builds the libFuzzer target with clang in a build folder of its own and
# runs it for a short, bounded time. New inputs go into a scratch folder;
# the committed corpus is only read (as the seed), and the check fails when
# it changed. Fails on a configure or build error and on a crash (libFuzzer
# exits non-zero and leaves the crashing input in the scratch folder).
#
#   SOURCE     the source tree
#   WORK       the build folder of the fuzz tree (kept between runs)
#   CC, CXX    clang and clang++
#   LAUNCHER   a compiler launcher such as ccache (may be empty)
#   JOBS       parallel build jobs
#   SECONDS    the longest time to fuzz
#   RUNS       the most inputs to try
cmake_minimum_required(VERSION 3.25)

if(NOT CXX OR NOT CC)
  message(FATAL_ERROR "clang and clang++ were not found when the build was configured: "
                      "install the Debian packages clang and libclang-rt-14-dev (./setup.sh does), "
                      "then configure again")
endif()

set(corpus "${SOURCE}/fuzz/corpus")
file(GLOB seed_before RELATIVE "${corpus}" "${corpus}/*")
list(LENGTH seed_before seed_count)

set(configure_args
  -S "${SOURCE}" -B "${WORK}"
  -DCMAKE_BUILD_TYPE=RelWithDebInfo
  "-DCMAKE_C_COMPILER=${CC}" "-DCMAKE_CXX_COMPILER=${CXX}"
  -DPLIMO_BUILD_FUZZER=ON -DPLIMO_BUILD_TESTS=OFF -DPLIMO_BUILD_BENCHMARKS=OFF)
if(LAUNCHER)
  list(APPEND configure_args "-DCMAKE_C_COMPILER_LAUNCHER=${LAUNCHER}" "-DCMAKE_CXX_COMPILER_LAUNCHER=${LAUNCHER}")
endif()

execute_process(COMMAND "${CMAKE_COMMAND}" ${configure_args}
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "configuring the fuzz tree with clang failed (${status}):\n${out}${err}")
endif()

execute_process(COMMAND "${CMAKE_COMMAND}" --build "${WORK}" -j "${JOBS}" --target fuzz_taskfile
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "building fuzz_taskfile with clang failed (${status}):\n${out}${err}")
endif()

set(scratch "${WORK}/scratch-corpus")
file(REMOVE_RECURSE "${scratch}")
file(MAKE_DIRECTORY "${scratch}")
execute_process(
  COMMAND "${CMAKE_COMMAND}" -E env QT_QPA_PLATFORM=offscreen
          "${WORK}/fuzz/fuzz_taskfile" "-max_total_time=${SECONDS}" "-runs=${RUNS}"
          -max_len=20000 -timeout=10 "-artifact_prefix=${scratch}/" -print_final_stats=1
          "${scratch}" "${corpus}"
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  file(GLOB artifacts "${scratch}/crash-*" "${scratch}/leak-*" "${scratch}/timeout-*" "${scratch}/oom-*")
  message(FATAL_ERROR "fuzz_taskfile failed (${status}); inputs that failed: ${artifacts}\n${out}${err}")
endif()

file(GLOB seed_after RELATIVE "${corpus}" "${corpus}/*")
if(NOT seed_after STREQUAL seed_before)
  message(FATAL_ERROR "the committed corpus ${corpus} changed during the run")
endif()

file(GLOB found "${scratch}/*")
list(LENGTH found found_count)
string(REGEX MATCH "stat::number_of_executed_units: *[0-9]+" executed "${err}")
message(STATUS "fuzz_taskfile: ${seed_count} seed inputs, ${found_count} new inputs in ${scratch}; ${executed}")
