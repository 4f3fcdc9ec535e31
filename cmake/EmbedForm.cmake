# Turns a form description into a C++ source that registers it as a resource at start-up.
# Usage: cmake -DINPUT=<file.form> -DOUTPUT=<file.cpp> -DCLASS=<form class> -P EmbedForm.cmake
file(READ "${INPUT}" content HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${content}")
file(WRITE "${OUTPUT}"
"// Generated from ${INPUT}; do not edit.
#include \"form/FormResources.h\"

namespace {
const char description[] = {${bytes} '\\0'};
const bool registered = (registerFormResource(\"${CLASS}\", description), true);
}
")
