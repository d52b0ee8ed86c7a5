# One static library per layer, with the layering checked by the compiler.
#
#   kelvaro_layer(<name> [DEPENDS <library>...] [WINDOW <file>...] [EXCLUDE <file>...])
#
# Called from src/<name>/CMakeLists.txt. Builds kelvaro_<name> from every .cpp and .h under
# that folder (files that come or go are picked up at the next build), except the files named
# in WINDOW and EXCLUDE.
#
# Headers are included as "<name>/<file>.h". The library's include root is a folder of the
# build tree that holds one thing, a link named <name> to src/<name>, so a library reaches its
# own headers and those of the libraries it links, and nothing else: an include of a layer
# above, or of a neighbour not named in DEPENDS, is "No such file or directory".
#
# WINDOW names the folder's files that belong to the main window: its TForm2 handlers and the
# windows that take the main window (they include app/Unit2.h). They are compiled into
# kelvaro_app, which sees every layer, while they stay in the folder beside the rules they
# call. A .cpp file's header of the same name goes with it.
function(kelvaro_layer name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "DEPENDS;WINDOW;EXCLUDE")
    set(target kelvaro_${name})
    set(folder ${CMAKE_CURRENT_SOURCE_DIR})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${folder}/*.cpp ${folder}/*.h)

    set(window)
    foreach(file IN LISTS arg_WINDOW)
        set(path ${folder}/${file})
        if(NOT EXISTS ${path})
            message(FATAL_ERROR "src/${name}/CMakeLists.txt: WINDOW names ${file}, which is not there")
        endif()
        list(APPEND window ${path})
        string(REGEX REPLACE "\\.cpp$" ".h" header ${path})
        if(NOT header STREQUAL path AND EXISTS ${header})
            list(APPEND window ${header})
        endif()
    endforeach()
    set(excluded)
    foreach(file IN LISTS arg_EXCLUDE)
        list(APPEND excluded ${folder}/${file})
    endforeach()
    list(REMOVE_ITEM sources ${window} ${excluded})

    # The compiler would say "No such file or directory"; this says why and what to do.
    if(NOT name STREQUAL "app")
        foreach(source IN LISTS sources)
            file(STRINGS ${source} upward REGEX "^[ \t]*#[ \t]*include[ \t]*\"app/")
            if(upward)
                file(RELATIVE_PATH shown ${PROJECT_SOURCE_DIR} ${source})
                message(FATAL_ERROR "${shown} includes the main window (${upward}). "
                    "The rules of src/${name} do not see app/: keep the file free of the window, "
                    "or, if it is a handler of TForm2 or a window, name it under WINDOW in "
                    "src/${name}/CMakeLists.txt.")
            endif()
        endforeach()
    endif()

    set(root ${PROJECT_BINARY_DIR}/layers/${name})
    file(MAKE_DIRECTORY ${root})
    file(CREATE_LINK ${folder} ${root}/${name} SYMBOLIC)

    set(compiled ${sources})
    list(FILTER compiled INCLUDE REGEX "\\.cpp$")
    if(compiled)
        add_library(${target} STATIC ${sources})
        set(scope PUBLIC)
    else()
        # Nothing but window files yet: the layer is its headers and its dependencies.
        add_library(${target} INTERFACE ${sources})
        set(scope INTERFACE)
    endif()
    target_include_directories(${target} ${scope} ${root})
    target_link_libraries(${target} ${scope} ${arg_DEPENDS})
    if(window)
        target_sources(kelvaro_app PRIVATE ${window})
    endif()
endfunction()
