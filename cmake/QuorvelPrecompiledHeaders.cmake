# Precompiled headers: the standard, Qt and GoogleTest headers that nearly every file includes are
# parsed once per kind of target instead of once per file. Each kind has one carrier target whose
# header every target of that kind reuses; a target's kind follows from what it links, so Qt-free
# code never sees a Qt header and only test programs see GoogleTest's.
#
# ccache caches work with a precompiled header only with the sloppiness the compiler launcher sets. GCC
# writes a different header on every run, but a clone that hits the cache for the header gets the same
# bytes back, and so hits it for every file that includes it.
option(QUORVEL_PRECOMPILED_HEADERS "Precompile the standard, Qt and GoogleTest headers most files include" ON)

set(QUORVEL_PCH_STANDARD
  <algorithm> <array> <atomic> <chrono> <cstddef> <cstdint> <cstring> <filesystem> <functional> <map>
  <memory> <mutex> <optional> <set> <span> <string> <string_view> <system_error> <thread> <utility>
  <vector>)
set(QUORVEL_PCH_QT_CORE
  <QByteArray> <QCoreApplication> <QDir> <QEvent> <QFile> <QObject> <QPointer> <QString> <QStringList>
  <QTimer> <QUrl>)
set(QUORVEL_PCH_QT_WIDGETS <QHBoxLayout> <QLabel> <QPushButton> <QVBoxLayout> <QWidget>)
set(QUORVEL_PCH_TESTS <gmock/gmock.h> <gtest/gtest.h>)

# The carrier of one kind: an empty library that compiles the header once for its kind.
function(_quorvel_pch_carrier kind)
  set(name quorvel_pch_${kind})
  if(TARGET ${name})
    return()
  endif()
  set(headers ${QUORVEL_PCH_STANDARD})
  set(links)
  if(kind MATCHES "qt|widgets")
    list(APPEND headers ${QUORVEL_PCH_QT_CORE})
    list(APPEND links Qt6::Core)
  endif()
  if(kind MATCHES "widgets")
    list(APPEND headers ${QUORVEL_PCH_QT_WIDGETS})
    list(APPEND links Qt6::Widgets)
  endif()
  if(kind MATCHES "tests")
    list(APPEND headers ${QUORVEL_PCH_TESTS})
    list(APPEND links GTest::gmock)
  endif()
  set(source "${CMAKE_BINARY_DIR}/precompiled/${kind}.cpp")
  file(CONFIGURE OUTPUT "${source}" CONTENT "// Carries the precompiled header of the ${kind} targets.\n")
  add_library(${name} STATIC "${source}")
  set_target_properties(${name} PROPERTIES AUTOMOC OFF EXCLUDE_FROM_ALL ON)
  target_link_libraries(${name} PRIVATE ${links})
  target_precompile_headers(${name} PRIVATE ${headers})
endfunction()

# Gives every library, test and program of the project the precompiled header of its kind.
function(quorvel_precompile_headers)
  if(NOT QUORVEL_PRECOMPILED_HEADERS)
    return()
  endif()
  quorvel_targets_below("${PROJECT_SOURCE_DIR}" targets)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(STATIC_LIBRARY|EXECUTABLE)$" OR target MATCHES "^quorvel_pch_")
      continue()
    endif()
    quorvel_links(${target} "^Qt6::Widgets$" widgets)
    quorvel_links(${target} "^Qt6::" qt)
    quorvel_links(${target} "^GTest::" tests)
    if(widgets)
      set(kind widgets)
    elseif(qt)
      set(kind qt)
    else()
      set(kind standard)
    endif()
    if(tests)
      string(APPEND kind _tests)
    endif()
    _quorvel_pch_carrier(${kind})
    target_precompile_headers(${target} REUSE_FROM quorvel_pch_${kind})
  endforeach()
endfunction()
