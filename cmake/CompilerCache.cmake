# Compiles through ccache when it is there: `make test` builds four trees, and CI builds them in a fresh
# clone each time, where most objects are the same as the last run's on this machine. The store is keyed
# by paths relative to the source tree and not by the folder the compiler runs in, so clones in other
# folders share it; precompiled headers are cached too, with the sloppiness ccache's manual asks for
# them (no source here uses __DATE__ or __TIME__). CMAKE_CXX_COMPILER_LAUNCHER given on the command line wins.
find_program(TAMBORELS_CCACHE ccache)
if(TAMBORELS_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env CCACHE_BASEDIR=${PROJECT_SOURCE_DIR} CCACHE_NOHASHDIR=true
      CCACHE_SLOPPINESS=pch_defines,time_macros ${TAMBORELS_CCACHE})
  # GCC reads a precompiled header where the preprocessor output says so, which ccache needs to cache
  # the sources that use one (the tests').
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_compile_options(-fpch-preprocess)
  endif()
endif()
