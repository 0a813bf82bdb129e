# What keeps a cold build affordable on a two-core machine.
#
# Unity builds: each target's sources are compiled in batches, one compiler run per batch, so the Qt,
# GoogleTest and standard headers are parsed once per batch rather than once per file. A developer who
# edits one file often may turn it off with -DQUORVEL_UNITY_BUILD=OFF. Names in a source's anonymous
# namespace share the batch with its neighbours': give helpers specific names, or mark a source that
# cannot share a batch SKIP_UNITY_BUILD_INCLUSION in its folder's CMakeLists.txt.
option(QUORVEL_UNITY_BUILD "Compile each target's sources in batches" ON)
set(QUORVEL_UNITY_BATCH_SIZE 8 CACHE STRING "Sources per batch of a unity build")
set(CMAKE_UNITY_BUILD ${QUORVEL_UNITY_BUILD})
set(CMAKE_UNITY_BUILD_BATCH_SIZE ${QUORVEL_UNITY_BATCH_SIZE})
# A batch includes the sources as if they were headers, so GCC warns of every test fixture in an
# anonymous namespace; in a batch that says nothing.
if(QUORVEL_UNITY_BUILD AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_compile_options(-Wno-subobject-linkage)
endif()
