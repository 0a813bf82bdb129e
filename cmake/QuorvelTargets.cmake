# Helpers that keep each folder's CMakeLists.txt to a few lines.

# Warnings for our own code only.
function(quorvel_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  # GCC 12 warns falsely on "text" + std::string&& once libstdc++ is inlined (GCC bug 105651).
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE -Wno-restrict)
  endif()
endfunction()

# quorvel_automoc(<target> <source>...): runs moc for the target if a source, or the header of the same
# name, declares a Qt object. Most targets declare none, and moc's step and its compiled output cost
# about a second a target, over a hundred targets a build.
function(quorvel_automoc target)
  foreach(source IN LISTS ARGN)
    get_filename_component(path "${source}" ABSOLUTE)
    string(REGEX REPLACE "\\.[^./]*$" ".h" header "${path}")
    foreach(file IN ITEMS "${path}" "${header}")
      if(EXISTS "${file}")
        file(STRINGS "${file}" declared REGEX "Q_OBJECT|Q_GADGET|Q_NAMESPACE" LIMIT_COUNT 1)
        if(declared)
          set_target_properties(${target} PROPERTIES AUTOMOC ON)
          return()
        endif()
      endif()
    endforeach()
  endforeach()
endfunction()

# quorvel_library(<name> SOURCES ... [DEPENDS ...]): one library per src/ folder; shared in the
# sanitizer builds, static otherwise.
function(quorvel_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
  add_library(${name} ${QUORVEL_LIBRARY_TYPE} ${ARG_SOURCES})
  quorvel_automoc(${name} ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}/src")
  target_link_libraries(${name} PUBLIC ${ARG_DEPENDS})
  quorvel_warnings(${name})
endfunction()

# quorvel_test(<name> [TSAN | THREAD_FREE] SOURCES ... [DEPENDS ...] [LABELS ...] [LAUNCHER command ...]): one
# GoogleTest program, run by CTest through the launcher (such as dbus-run-session --) when there is
# one. End-to-end programs carry the label e2e and run one at a time, since they time whole
# processes; programs labelled slow start first. TSAN: a program of a Qt-based folder that the Qt-free
# (ThreadSanitizer) build builds and runs too, with the libraries it links; that build leaves out every
# other one. THREAD_FREE: a program whose cases start no thread, so ThreadSanitizer has nothing to
# watch in it; its build leaves the program out.
function(quorvel_test name)
  cmake_parse_arguments(ARG "TSAN;THREAD_FREE" "" "SOURCES;DEPENDS;LABELS;LAUNCHER" ${ARGN})
  if(ARG_THREAD_FREE AND QUORVEL_SANITIZE MATCHES "thread")
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  quorvel_automoc(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}/tests" "${PROJECT_SOURCE_DIR}/src")
  target_link_libraries(${name} PRIVATE ${ARG_DEPENDS} GTest::gmock GTest::gtest_main Threads::Threads)
  quorvel_warnings(${name})
  if(QUORVEL_CORE_ONLY AND QUORVEL_QT_FOLDER)
    # The Qt-free build leaves the folder out of "all" and runs none of its other programs.
    if(NOT ARG_TSAN)
      return()
    endif()
    # Qt itself is not instrumented: the suppressions say what of it the sanitizer cannot see.
    set_target_properties(${name} PROPERTIES EXCLUDE_FROM_ALL OFF)
    target_link_libraries(${name} PRIVATE quorvel_tsan_suppressions)
  endif()
  set(properties TIMEOUT 900)
  if("e2e" IN_LIST ARG_LABELS)
    list(APPEND properties RESOURCE_LOCK e2e)
  endif()
  if("slow" IN_LIST ARG_LABELS)
    # Started first, so that no slow program is left running alone at the end.
    list(APPEND properties COST 1000)
  endif()
  if(QUORVEL_SANITIZE MATCHES "thread")
    # ThreadSanitizer knows a mutex by its address and is not told when a std::mutex ends: two
    # tests' mutexes at one address in one process would read as a lock-order cycle. Its programs
    # start cheaply, so each case runs in a process of its own.
    if(ARG_LAUNCHER)
      set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR "${ARG_LAUNCHER}")
    endif()
    if(ARG_LABELS)
      string(REPLACE ";" "\\;" labels "${ARG_LABELS}")
      list(APPEND properties LABELS "${labels}")
    endif()
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                         PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=offscreen ${properties})
  else()
    # One process for all the program's cases: a process of the AddressSanitizer build costs most of
    # a processor-second to start (its relocations), which one process per case paid over a thousand
    # times a run. GTEST_BRIEF keeps the output to the failures.
    add_test(NAME ${name} COMMAND ${ARG_LAUNCHER} $<TARGET_FILE:${name}>)
    set_tests_properties(${name} PROPERTIES ${properties})
    set_property(TEST ${name} PROPERTY ENVIRONMENT QT_QPA_PLATFORM=offscreen GTEST_BRIEF=1)
    set_property(TEST ${name} PROPERTY LABELS ${ARG_LABELS})
  endif()
endfunction()

# quorvel_build_paths(<target> <name> <path> ...): defines build_paths::<name> (declared in
# tests/fakes/BuildPaths.h) for the target, in a generated source of its own, so that only that small
# source differs between clones in different folders.
function(quorvel_build_paths target)
  set(definitions "")
  while(ARGN)
    list(POP_FRONT ARGN name path)
    string(APPEND definitions "extern const char* const ${name};\nconst char* const ${name} = \"${path}\";\n")
  endwhile()
  set(file "${CMAKE_CURRENT_BINARY_DIR}/${target}_build_paths.cpp")
  file(GENERATE OUTPUT "${file}" CONTENT "namespace build_paths {\n${definitions}}\n")
  set_source_files_properties("${file}" PROPERTIES GENERATED ON SKIP_UNITY_BUILD_INCLUSION ON)
  target_sources(${target} PRIVATE "${file}")
  target_include_directories(${target} PRIVATE "${PROJECT_SOURCE_DIR}/tests")
endfunction()

# quorvel_benchmark(<name> SOURCES ... [DEPENDS ...]): one Google Benchmark program.
function(quorvel_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  quorvel_automoc(${name} ${ARG_SOURCES})
  # A few sources each, several shared between programs: batches would gain little here.
  set_target_properties(${name} PROPERTIES UNITY_BUILD OFF)
  target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}/bench" "${PROJECT_SOURCE_DIR}/src")
  target_link_libraries(${name} PRIVATE ${ARG_DEPENDS} benchmark::benchmark Threads::Threads)
  quorvel_warnings(${name})
  set_property(GLOBAL APPEND PROPERTY QUORVEL_BENCHMARK_PROGRAMS ${name})
endfunction()

# quorvel_add_folders(CORE ... QT ...): adds, in the order given, each folder that has a
# CMakeLists.txt. In the Qt-free (ThreadSanitizer) build the QT folders are left out of "all", and of
# their test programs only those marked TSAN are made.
function(quorvel_add_folders)
  cmake_parse_arguments(ARG "" "" "CORE;QT" ${ARGN})
  foreach(folder IN LISTS ARG_CORE ARG_QT)
    if(NOT EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/${folder}/CMakeLists.txt")
      continue()
    endif()
    set(QUORVEL_QT_FOLDER OFF)
    if(folder IN_LIST ARG_QT)
      set(QUORVEL_QT_FOLDER ON)
    endif()
    if(QUORVEL_CORE_ONLY AND QUORVEL_QT_FOLDER)
      add_subdirectory(${folder} EXCLUDE_FROM_ALL)
    else()
      add_subdirectory(${folder})
    endif()
  endforeach()
endfunction()

# quorvel_qt_target(<target>...): Qt-based targets of a Qt-free folder, which the Qt-free build makes
# only for a test program marked TSAN.
function(quorvel_qt_target)
  if(QUORVEL_CORE_ONLY)
    set_target_properties(${ARGN} PROPERTIES EXCLUDE_FROM_ALL ON)
  endif()
endfunction()
