# Settings every target of the project links: language standard, warnings, sanitizers, hardening.
add_library(validador_common INTERFACE)
target_compile_features(validador_common INTERFACE cxx_std_20)
set(CMAKE_CXX_EXTENSIONS OFF)
target_compile_options(validador_common INTERFACE -Wall -Wextra -Wpedantic)
if(VALIDADOR_SANITIZE)
  target_compile_options(validador_common INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  target_link_options(validador_common INTERFACE -fsanitize=address,undefined)
elseif(NOT VALIDADOR_FUZZ)
  # Debian's hardening flags, as its own packages are built, in the optimised builds (the package
  # and the benchmarks use RelWithDebInfo): checked buffer functions, which need the optimiser,
  # stack protector, read-only relocations bound at start, position-independent programs. The
  # sanitizer and fuzzing builds instrument the code their own way.
  set(otimizada "$<CONFIG:Release,RelWithDebInfo,MinSizeRel>")
  target_compile_options(validador_common INTERFACE
    "$<${otimizada}:-D_FORTIFY_SOURCE=2;-fstack-protector-strong>")
  target_link_options(validador_common INTERFACE "$<${otimizada}:LINKER:-z,relro,-z,now>")
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  include(CheckPIESupported)
  check_pie_supported()
endif()
if(NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
  set(CMAKE_BUILD_TYPE RelWithDebInfo CACHE STRING "Build type" FORCE)
endif()
