# Writes OUTPUT, a C++ source of the runs of Unicode's simple upper-case mapping over the Basic
# Multilingual Plane, from UNICODE_DATA (UnicodeData.txt). Run as a script (cmake -P), so that the
# Linux build and the mingw-w64 cross-build make the same table from the same file without a
# generator program built for the host first.
#
# Unicode's own data rather than ICU's u_toupper: the program needs no runtime library for it, the
# Linux program and the Windows tests compare against one table made from one file, and the table is
# plain data that a reader can check against the Unicode charts.
#
# Usage: cmake -DUNICODE_DATA=<UnicodeData.txt> -DOUTPUT=<file.cpp> -P UnicodeUpperCase.cmake
cmake_minimum_required(VERSION 3.25)

if(NOT EXISTS "${UNICODE_DATA}")
  message(FATAL_ERROR "No UnicodeData.txt at '${UNICODE_DATA}': install Debian's unicode-data (scripts/deps.sh).")
endif()

# Lines of BMP code points (four hex digits) whose field 12, the simple upper-case mapping, is given.
# CMake's regular expressions know no {n}: the eleven fields before it are spelt out.
set(field "[^;]*;")
string(REPEAT "${field}" 11 fields_before_upper)
file(STRINGS "${UNICODE_DATA}" mapped REGEX "^[0-9A-F][0-9A-F][0-9A-F][0-9A-F];${fields_before_upper}[0-9A-F]+;")
list(LENGTH mapped mapped_count)
if(mapped_count EQUAL 0)
  message(FATAL_ERROR "'${UNICODE_DATA}' gives no upper case for any code point: is it UnicodeData.txt?")
endif()

# The Unicode version, for the reader of the generated file: ReadMe.txt beside the data names it.
get_filename_component(data_folder "${UNICODE_DATA}" DIRECTORY)
set(version "of unknown version")
if(EXISTS "${data_folder}/ReadMe.txt")
  file(STRINGS "${data_folder}/ReadMe.txt" version_line REGEX "Version [0-9.]+ of the Unicode Standard" LIMIT_COUNT 1)
  string(REGEX MATCH "[0-9]+\\.[0-9]+\\.[0-9]+" version_number "${version_line}")
  if(version_number)
    set(version "of Unicode ${version_number}")
  endif()
endif()

# Consecutive mappings with the same distance form one run: a block of letters next to each other
# (step 1, "a" to "z") or case pairs that alternate (step 2, "ā" "ă" ...). A step-2 run only forms
# where the unit it steps over maps to nothing (the mappings come in code point order), so no two
# runs ever overlap and a binary search finds the one run that can hold a unit.
set(runs "")
set(run_first "")
foreach(line IN LISTS mapped)
  string(REGEX MATCH "^([0-9A-F]+);" _ "${line}")
  set(code_hex "${CMAKE_MATCH_1}")
  string(REGEX MATCH "^[0-9A-F]+;${fields_before_upper}([0-9A-F]+);" _ "${line}")
  set(upper_hex "${CMAKE_MATCH_1}")
  string(LENGTH "${upper_hex}" upper_digits)
  if(upper_digits GREATER 4)
    # A unit's upper case outside the BMP would need two units: no per-unit table can hold it.
    message(FATAL_ERROR "U+${code_hex} has its upper case U+${upper_hex} outside the BMP; the table has no form for it.")
  endif()
  math(EXPR code "0x${code_hex}")
  math(EXPR delta "0x${upper_hex} - ${code}")
  if(NOT run_first STREQUAL "" AND delta EQUAL run_delta)
    math(EXPR gap "${code} - ${run_last}")
    if(run_count EQUAL 1 AND (gap EQUAL 1 OR gap EQUAL 2))
      set(run_step ${gap})
    endif()
    if(gap EQUAL run_step)
      set(run_last ${code})
      set(run_last_hex ${code_hex})
      math(EXPR run_count "${run_count} + 1")
      continue()
    endif()
  endif()
  if(NOT run_first STREQUAL "")
    string(APPEND runs "    {0x${run_first_hex}, 0x${run_last_hex}, ${run_step}, ${run_delta}},\n")
    math(EXPR run_total "${run_total} + 1")
  else()
    set(run_total 0)
  endif()
  set(run_first ${code})
  set(run_first_hex ${code_hex})
  set(run_last ${code})
  set(run_last_hex ${code_hex})
  set(run_step 1)
  set(run_delta ${delta})
  set(run_count 1)
endforeach()
string(APPEND runs "    {0x${run_first_hex}, 0x${run_last_hex}, ${run_step}, ${run_delta}},\n")
math(EXPR run_total "${run_total} + 1")

get_filename_component(data_name "${UNICODE_DATA}" NAME)
set(text "// Made by the build from ${data_name} ${version} (cmake/UnicodeUpperCase.cmake); do not edit.
// ${mapped_count} units of the BMP have a simple upper case; they lie in ${run_total} runs.
#include \"win32/common/UnicodeUpperCase.h\"

namespace win32::common {

namespace {

constexpr UpperCaseRun Runs[] = {
${runs}};

}  // namespace

constinit const std::span<const UpperCaseRun> UnicodeUpperCaseRuns(Runs);

}  // namespace win32::common
")
file(WRITE "${OUTPUT}" "${text}")
