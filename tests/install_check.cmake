# Installs the build into a scratch prefix and checks that each file is where the desktop
# looks for it, that the installed desktop entry and metadata are valid together, and that
# the icon comes in the theme's usual sizes.
#   cmake -DBUILD_DIR=... -DPREFIX=... -DAPP_ID=... -DDESKTOP_FILE_VALIDATE=... -DAPPSTREAMCLI=...
#         -P install_check.cmake
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
    RESULT_VARIABLE failed OUTPUT_QUIET)
if(failed)
    message(FATAL_ERROR "cmake --install failed")
endif()

set(expected
    bin/kelvaro bin/kelvaro-online bin/kelvaro-import
    share/applications/${APP_ID}.desktop
    share/metainfo/${APP_ID}.metainfo.xml
    share/icons/hicolor/scalable/apps/${APP_ID}.svg
    share/kelvaro/新版更新日志.txt)
foreach(size 16 22 24 32 48 64 128 256 512)
    list(APPEND expected share/icons/hicolor/${size}x${size}/apps/${APP_ID}.png)
endforeach()
foreach(file IN LISTS expected)
    if(NOT EXISTS ${PREFIX}/${file})
        message(SEND_ERROR "not installed: ${file}")
    endif()
endforeach()
foreach(program kelvaro kelvaro-online kelvaro-import)
    if(NOT EXISTS ${PREFIX}/bin/${program})
        continue()
    endif()
    file(READ ${PREFIX}/bin/${program} head LIMIT 4 HEX)
    if(NOT head STREQUAL "7f454c46") # an ELF executable, not a script or a link to the build
        message(SEND_ERROR "bin/${program} is not an executable program")
    endif()
endforeach()

# The entry starts the program in the user's library folder.
file(STRINGS ${PREFIX}/share/applications/${APP_ID}.desktop exec REGEX "^Exec=")
if(NOT exec STREQUAL "Exec=kelvaro --user-library")
    message(SEND_ERROR "the desktop entry starts \"${exec}\"")
endif()

execute_process(COMMAND ${DESKTOP_FILE_VALIDATE} ${PREFIX}/share/applications/${APP_ID}.desktop
    RESULT_VARIABLE failed)
if(failed)
    message(SEND_ERROR "desktop-file-validate rejects the installed entry")
endif()
# The metadata, its launchable desktop entry and its icon, as installed together.
execute_process(COMMAND ${APPSTREAMCLI} validate-tree --no-net --explain ${PREFIX}
    RESULT_VARIABLE failed)
if(failed)
    message(SEND_ERROR "appstreamcli validate-tree rejects the installed tree")
endif()
file(REMOVE_RECURSE ${PREFIX})
