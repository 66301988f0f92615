# Settings every target of the project links: language standard, warnings, sanitizers.
add_library(validador_common INTERFACE)
target_compile_features(validador_common INTERFACE cxx_std_20)
set(CMAKE_CXX_EXTENSIONS OFF)
target_compile_options(validador_common INTERFACE -Wall -Wextra -Wpedantic)
if(VALIDADOR_SANITIZE)
  target_compile_options(validador_common INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  target_link_options(validador_common INTERFACE -fsanitize=address,undefined)
endif()
if(NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
  set(CMAKE_BUILD_TYPE RelWithDebInfo CACHE STRING "Build type" FORCE)
endif()
