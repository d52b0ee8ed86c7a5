# Turns OpenCC's character tables (dumped to text by opencc_dict) into the C++ source of the
# two conversion tables: for each character its first candidate, kept only when input and
# output are each one UTF-16 code unit (at most three UTF-8 bytes), so a conversion never
# changes the length of a text.
# Input: -DTO_TRADITIONAL=<STCharacters text> -DTO_SIMPLIFIED=<TSCharacters text> -DOUT=<file>
cmake_minimum_required(VERSION 3.25)

function(pairs_of file out_var kept_var)
    file(STRINGS "${file}" lines ENCODING UTF-8)
    set(pairs "")
    set(kept 0)
    foreach(line IN LISTS lines)
        string(FIND "${line}" "\t" tab)
        if(tab LESS 1)
            continue()
        endif()
        string(SUBSTRING "${line}" 0 ${tab} from)
        math(EXPR rest "${tab} + 1")
        string(SUBSTRING "${line}" ${rest} -1 candidates)
        string(REGEX REPLACE " .*" "" to "${candidates}")
        string(LENGTH "${from}" from_bytes)
        string(LENGTH "${to}" to_bytes)
        # Two or three UTF-8 bytes: one code unit of the Basic Multilingual Plane, never ASCII.
        if(from_bytes LESS 2 OR from_bytes GREATER 3 OR to_bytes LESS 2 OR to_bytes GREATER 3)
            continue()
        endif()
        if(from STREQUAL to)
            continue()
        endif()
        string(APPEND pairs "    u\"${from}${to}\"\n")
        math(EXPR kept "${kept} + 1")
    endforeach()
    set(${out_var} "${pairs}" PARENT_SCOPE)
    set(${kept_var} ${kept} PARENT_SCOPE)
endfunction()

pairs_of("${TO_TRADITIONAL}" traditional traditional_count)
pairs_of("${TO_SIMPLIFIED}" simplified simplified_count)
if(traditional_count LESS 1000 OR simplified_count LESS 1000)
    message(FATAL_ERROR "OpenCC's character tables look empty: ${traditional_count} and "
                        "${simplified_count} pairs")
endif()

set(text "// Generated at build time from OpenCC's STCharacters and TSCharacters; do not edit.
#include \"tools/chinesetables.h\"

// Pairs of code units: the character, then what it becomes.
const char16_t kToTraditionalPairs[] =
${traditional};
const int kToTraditionalPairCount = ${traditional_count};

const char16_t kToSimplifiedPairs[] =
${simplified};
const int kToSimplifiedPairCount = ${simplified_count};
")
file(WRITE "${OUT}.tmp" "${text}")
# Rewritten only when it changed, so an unchanged table does not recompile.
file(COPY_FILE "${OUT}.tmp" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT}.tmp")
