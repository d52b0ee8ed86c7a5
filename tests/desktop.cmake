# The desktop entry and the metadata as the desktop's own tools read them, and an install into
# a scratch prefix that puts every file where the desktop looks for it.
find_program(KELVARO_DESKTOP_FILE_VALIDATE desktop-file-validate REQUIRED
    DOC "checks desktop entries (package desktop-file-utils)")
find_program(KELVARO_APPSTREAMCLI appstreamcli REQUIRED
    DOC "checks AppStream metadata (package appstream)")
set(KELVARO_APP_ID example.kelvaro.Kelvaro)
add_test(NAME Desktop.entry_is_valid
    COMMAND ${KELVARO_DESKTOP_FILE_VALIDATE} ${PROJECT_SOURCE_DIR}/data/${KELVARO_APP_ID}.desktop)
add_test(NAME Desktop.appstream_metadata_is_valid
    COMMAND ${KELVARO_APPSTREAMCLI} validate --no-net --explain
        ${PROJECT_SOURCE_DIR}/data/${KELVARO_APP_ID}.metainfo.xml)
add_test(NAME Desktop.install_puts_files_in_their_xdg_places
    COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${PROJECT_BINARY_DIR}
        -DPREFIX=${CMAKE_CURRENT_BINARY_DIR}/install-check -DAPP_ID=${KELVARO_APP_ID}
        -DDESKTOP_FILE_VALIDATE=${KELVARO_DESKTOP_FILE_VALIDATE}
        -DAPPSTREAMCLI=${KELVARO_APPSTREAMCLI}
        -P ${CMAKE_CURRENT_SOURCE_DIR}/install_check.cmake)
