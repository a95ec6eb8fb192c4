# The build's layer checks (cmake/CheckIncludes.cmake, cmake/CheckWorldCalls.cmake) on the small
# tree in tests/data/layers, which breaks each rule once beside files that break none; what they
# print must be tests/data/layers/expected.txt (cmake -P):
#   SOURCE_DIR  the top of the project
#   CXX, AR, NM the build's compiler, archiver and nm
#   WORK        a scratch folder
cmake_minimum_required(VERSION 3.25)
set(tree ${SOURCE_DIR}/tests/data/layers)
set(folders platform,persist,stage,scenario,menu,scene)
set(report)
file(MAKE_DIRECTORY ${WORK})

# The error lines of a check's output, with paths from the top of the tree.
function(errors_of text out)
  string(REPLACE "${tree}/" "" text "${text}")
  string(REPLACE ";" "<semicolon>" text "${text}")
  string(REGEX MATCHALL "[^\n]*: error: [^\n]*" lines "${text}")
  list(JOIN lines "\n" lines)
  string(REPLACE "<semicolon>" ";" lines "${lines}")
  set(${out} "${lines}" PARENT_SCOPE)
endfunction()

# The include check of one library: its folders and the folders it sees.
foreach(library "platform:platform" "platform/sdl:platform" "persist:platform,persist"
    "stage:platform,persist,stage" "scenario:platform,persist,stage,scenario")
  string(REPLACE ":" ";" parts ${library})
  list(GET parts 0 dirs)
  list(GET parts 1 sees)
  execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${tree} -DDIRS=${dirs} -DSEES=${sees}
      -DFOLDERS=${folders} -DSTAMP=${WORK}/includes.stamp
      -P ${SOURCE_DIR}/cmake/CheckIncludes.cmake
    RESULT_VARIABLE failed ERROR_VARIABLE output)
  errors_of("${output}" errors)
  string(APPEND report "== includes of ${dirs}: ${failed}\n${errors}\n")
endforeach()

# The world-call check of a library whose only object calls SQLite, PhysicsFS and SDL2_mixer.
execute_process(COMMAND ${CXX} -g -c ${tree}/stage/Calls.cpp -o ${WORK}/Calls.o
  COMMAND_ERROR_IS_FATAL ANY)
file(REMOVE ${WORK}/libcalls.a)
execute_process(COMMAND ${AR} rcs ${WORK}/libcalls.a ${WORK}/Calls.o COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${CMAKE_COMMAND} -DNM=${NM} -DLIBRARY=${WORK}/libcalls.a
    -P ${SOURCE_DIR}/cmake/CheckWorldCalls.cmake
  RESULT_VARIABLE failed ERROR_VARIABLE output)
errors_of("${output}" errors)
string(APPEND report "== calls of stage: ${failed}\n${errors}\n")

file(READ ${tree}/expected.txt expected)
if(NOT report STREQUAL expected)
  file(WRITE ${WORK}/actual.txt "${report}")
  message(FATAL_ERROR "The layer checks printed ${WORK}/actual.txt, not expected.txt:\n${report}")
endif()
