// The program's version, as the build gives it (the project's VERSION in CMakeLists.txt).
#pragma once

namespace run {

const char* versaoDoPrograma();

}  // namespace run
