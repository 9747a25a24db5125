# Sanitizer and fuzzing builds (scripts/sanitize.sh). VANT_SANITIZE names the sanitizers every object
# is built with ("address,undefined" or "thread"); VANT_FUZZ adds libFuzzer's coverage and builds the
# fuzz targets in tests/fuzz (clang only). Both are empty and off in the ordinary build.
set(VANT_SANITIZE "" CACHE STRING "Sanitizers for every object: address,undefined or thread")
option(VANT_FUZZ "Build the libFuzzer targets in tests/fuzz (clang)" OFF)

if(VANT_SANITIZE)
    # Reports stop the program through the run-time options (halt_on_error, set by scripts/sanitize.sh),
    # which also apply the suppressions in tests/sanitize (those need recoverable checks).
    add_compile_options(-fsanitize=${VANT_SANITIZE} -fno-omit-frame-pointer)
    if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        add_compile_options(-gline-tables-only)
    else()
        add_compile_options(-g1)
    endif()
    add_link_options(-fsanitize=${VANT_SANITIZE})
endif()

if(VANT_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "VANT_FUZZ needs clang (libFuzzer)")
    endif()
    add_compile_options(-fsanitize=fuzzer-no-link)
endif()
