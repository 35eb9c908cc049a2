# Warnings are errors in our own code; third-party headers come in as system includes.
add_library(ridgeline_options INTERFACE)
target_compile_options(ridgeline_options INTERFACE
  -Wall -Wextra -Wpedantic -Werror
  # Same arithmetic in every build, so headless runs repeat bit for bit.
  -ffp-contract=off)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # g++ 12 reports false positives on coroutine frames and std::variant under -O2.
  target_compile_options(ridgeline_options INTERFACE -Wno-maybe-uninitialized -Wno-dangling-reference)
endif()
