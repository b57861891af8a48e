# Writes a C++ source holding a script file's text as one raw string, for
# pages that must carry it. Run with -DINPUT=... -DOUTPUT=... -DNAME=...
file(READ "${INPUT}" text)
string(FIND "${text}" ")script\"" clash)
if(NOT clash EQUAL -1)
    message(FATAL_ERROR "${INPUT} holds the raw string's end mark")
endif()
file(WRITE "${OUTPUT}.new" "// Generated from ${INPUT}: do not edit.\n#include \"openseadragon_script.h\"\n\nnamespace vexmira {\n\nconst char* const ${NAME} = R\"script(${text})script\";\n\n}  // namespace vexmira\n")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
