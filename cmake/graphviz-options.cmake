# What `cmake --graphviz` draws for docs/dependencies.dot (scripts/dependency-graph.sh copies
# this file into its build tree as CMakeGraphVizOptions.cmake): the layers, the programs and
# the libraries they link, without Qt's code generators and the system files behind each
# library.
set(GRAPHVIZ_GRAPH_NAME "Kelvaro")
set(GRAPHVIZ_GENERATE_PER_TARGET FALSE)
set(GRAPHVIZ_GENERATE_DEPENDERS FALSE)
set(GRAPHVIZ_IGNORE_TARGETS "^Qt6::(moc|rcc|uic|Platform)$" "^/" "^Threads::" "^Wrap" "^OpenGL::")
