# Builds the pages: `npm ci` when node_modules is missing or older than
# package-lock.json, then `npm run build` (writes out/). Run with
#   cmake -DSOURCE_DIR=... -DSETTINGS=NAME1,NAME2 -DNAME1=value ... -P page_build.cmake
# Each setting with a value is passed to the build in the environment; an
# empty one is removed from it, so the page falls back to its default.
cmake_minimum_required(VERSION 3.25)

find_program(NPM npm REQUIRED)

set(lock "${SOURCE_DIR}/package-lock.json")
set(modules "${SOURCE_DIR}/node_modules")
if(NOT EXISTS "${modules}" OR (EXISTS "${lock}" AND "${lock}" IS_NEWER_THAN "${modules}"))
  message(STATUS "Installing page dependencies (npm ci)")
  execute_process(COMMAND "${NPM}" ci --no-audit --no-fund
                  WORKING_DIRECTORY "${SOURCE_DIR}" RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "npm ci failed (${status})")
  endif()
  file(TOUCH_NOCREATE "${modules}")
endif()

string(REPLACE "," ";" settings "${SETTINGS}")
foreach(name IN LISTS settings)
  if(NOT "${${name}}" STREQUAL "")
    set(ENV{${name}} "${${name}}")
  else()
    unset(ENV{${name}})
  endif()
endforeach()

execute_process(COMMAND "${NPM}" run build WORKING_DIRECTORY "${SOURCE_DIR}"
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "npm run build failed (${status})")
endif()
