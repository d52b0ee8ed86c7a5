# The layering, checked by compiling one include against one library: a library reaches its own
# headers and those of the layers below it, and an include of a layer above it, or of a
# neighbour it does not declare, does not compile. Each check builds a probe that is not part
# of the normal build.
function(kelvaro_layer_probe library expectation header)
    string(MAKE_C_IDENTIFIER "${library}_${expectation}_${header}" id)
    set(source ${CMAKE_CURRENT_BINARY_DIR}/layer_probes/${id}.cpp)
    file(CONFIGURE OUTPUT ${source} CONTENT "#include \"${header}\"\n")
    add_library(probe_${id} OBJECT EXCLUDE_FROM_ALL ${source})
    set_target_properties(probe_${id} PROPERTIES AUTOMOC OFF)
    target_link_libraries(probe_${id} PRIVATE ${library})
    set(test Layering.${library}.${expectation}.${header})
    add_test(NAME ${test}
        COMMAND ${CMAKE_COMMAND} --build ${PROJECT_BINARY_DIR} --target probe_${id})
    # One build tool at a time in the build tree.
    set_tests_properties(${test} PROPERTIES RESOURCE_LOCK kelvaro_build_tree)
    if(expectation STREQUAL "refuses")
        # Refused for the right reason, not for any compile error.
        set_tests_properties(${test} PROPERTIES
            PASS_REGULAR_EXPRESSION "${header}: No such file or directory")
    endif()
endfunction()

kelvaro_layer_probe(kelvaro_platform reaches platform/dataaccess.h)
kelvaro_layer_probe(kelvaro_platform refuses dataaccess/schema.h)
kelvaro_layer_probe(kelvaro_dataaccess reaches platform/dataaccess.h)
kelvaro_layer_probe(kelvaro_dataaccess reaches dataaccess/import/importer.h)
kelvaro_layer_probe(kelvaro_dataaccess refuses catalogue/markup.h)
kelvaro_layer_probe(kelvaro_dataaccess refuses app/Unit2.h)
kelvaro_layer_probe(kelvaro_catalogue reaches catalogue/nodedata.h)
kelvaro_layer_probe(kelvaro_catalogue reaches dataaccess/sqltext.h)
kelvaro_layer_probe(kelvaro_catalogue refuses dictionary/entries.h)
kelvaro_layer_probe(kelvaro_catalogue refuses app/Unit2.h)
kelvaro_layer_probe(kelvaro_dictionary refuses app/Unit2.h)
kelvaro_layer_probe(kelvaro_search refuses app/Unit2.h)
kelvaro_layer_probe(kelvaro_tools refuses app/Unit2.h)
kelvaro_layer_probe(kelvaro_bookmarks refuses app/Unit2.h)
kelvaro_layer_probe(kelvaro_web refuses app/Unit2.h)
kelvaro_layer_probe(kelvaro_app reaches app/Unit2.h)
kelvaro_layer_probe(kelvaro_app reaches catalogue/nodedata.h)
