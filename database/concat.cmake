# Joins the install script: the baseline (schema), the upgrade steps and the functions, each
# part after a marker line that zkinstall reads. Every file must end with its own GO line.
#   -DOUTPUT=... -DBASELINE=<files> -DSTEPS=<files> -DFUNCTIONS=<files> -DBASELINE_SHA256=<file>
cmake_minimum_required(VERSION 3.25)

# The baseline is what every club database started from; a change to it would never reach a
# database installed before, so changes go into new upgrade steps.
set(baseline "")
foreach(f IN LISTS BASELINE)
  file(READ ${f} text)
  string(APPEND baseline "${text}\n")
endforeach()
string(SHA256 baseline_sha256 "${baseline}")
file(READ ${BASELINE_SHA256} pinned_sha256)
string(STRIP "${pinned_sha256}" pinned_sha256)
if(NOT baseline_sha256 STREQUAL pinned_sha256)
  message(FATAL_ERROR "database/schema changed: it is the baseline of every club database and "
                      "stays as it is. Put the change into a new step in database/upgrade/.")
endif()

set(step_numbers "")
file(WRITE ${OUTPUT} "--zk:baseline\n${baseline}")
foreach(f IN LISTS STEPS)
  get_filename_component(name ${f} NAME_WE)
  if(NOT name MATCHES "^([0-9][0-9][0-9][0-9])_[a-z0-9_]+$")
    message(FATAL_ERROR "${f}: an upgrade step is named NNNN_name.sql (four digits, then "
                        "lower-case letters, digits and _)")
  endif()
  if(CMAKE_MATCH_1 IN_LIST step_numbers)
    message(FATAL_ERROR "${f}: another upgrade step has the number ${CMAKE_MATCH_1}")
  endif()
  list(APPEND step_numbers ${CMAKE_MATCH_1})
  file(READ ${f} text)
  file(APPEND ${OUTPUT} "--zk:step ${name}\n${text}\n")
endforeach()

file(APPEND ${OUTPUT} "--zk:functions\n")
foreach(f IN LISTS FUNCTIONS)
  file(READ ${f} text)
  file(APPEND ${OUTPUT} "${text}\n")
endforeach()
