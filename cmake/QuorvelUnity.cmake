# Unity builds: each target's sources are compiled in batches, one compiler run per batch, so the Qt,
# GoogleTest and standard headers are parsed once per batch rather than once per file. A cold build
# takes about half the processor time; a developer who edits one file often may turn it off with
# -DQUORVEL_UNITY_BUILD=OFF. A source that cannot share a batch is marked SKIP_UNITY_BUILD_INCLUSION.
option(QUORVEL_UNITY_BUILD "Compile each target's sources in batches" ON)
set(QUORVEL_UNITY_BATCH_SIZE 8 CACHE STRING "Sources per batch of a unity build")
set(CMAKE_UNITY_BUILD ${QUORVEL_UNITY_BUILD})
set(CMAKE_UNITY_BUILD_BATCH_SIZE ${QUORVEL_UNITY_BATCH_SIZE})
# A batch includes the sources as if they were headers, so GCC warns of every test fixture in an
# anonymous namespace; in a batch that says nothing.
if(QUORVEL_UNITY_BUILD AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_compile_options(-Wno-subobject-linkage)
endif()
# The sanitizer builds need line numbers in their reports, not full debug information: a third less
# compile time and far smaller build trees.
if(QUORVEL_SANITIZE)
  add_compile_options(-g1)
endif()
