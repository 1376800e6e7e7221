# Installation layout and installable packages: a Debian package on Linux (CPack DEB) and an
# installer on Windows (CPack NSIS, Qt deployed by windeployqt at install time). Included last
# from the root list file, once the `kelvora`, `app` and `kelvora-core` targets exist.
if(NOT KELVORA_BUILD_CLIENT)
    return()
endif()

set(KELVORA_APP_ID "com.tarnesk.kelvora")
set(KELVORA_PACKAGE_CONTACT "Kelvora developers <developers@kelvora.ir>"
    CACHE STRING "Maintainer written into the packages")
set(KELVORA_PACKAGING_DIR ${CMAKE_SOURCE_DIR}/packaging/linux)
set(KELVORA_ICON_SVG ${CMAKE_SOURCE_DIR}/tools/icon/kelvora_icon.svg)

if(WIN32)
    # Everything sits beside kelvora.exe: the library, Qt (windeployqt) and the other DLLs.
    install(TARGETS kelvora app kelvora-core kelvora-camera kelvora-network kelvora-pdf
        RUNTIME_DEPENDENCY_SET kelvora_runtime
        RUNTIME DESTINATION .
        LIBRARY DESTINATION .
        ARCHIVE DESTINATION lib EXCLUDE_FROM_ALL)
    # QCoro and QtKeychain; Qt's own libraries are left to windeployqt, which also brings their
    # plug-ins and translations.
    install(RUNTIME_DEPENDENCY_SET kelvora_runtime
        PRE_EXCLUDE_REGEXES "^api-ms-" "^ext-ms-"
            "^qt6(core|gui|widgets|network|svg|dbus|pdf)d?\\.dll$"
        POST_EXCLUDE_REGEXES ".*[/\\\\][Ss]ystem32[/\\\\].*"
        DIRECTORIES $<TARGET_FILE_DIR:Qt6::Core> $<TARGET_FILE_DIR:qt6keychain>
            $<TARGET_FILE_DIR:QCoro6::Core>
        DESTINATION .)

    if(TARGET Qt6::windeployqt)
        set(KELVORA_WINDEPLOYQT $<TARGET_FILE:Qt6::windeployqt>)
    else()
        find_program(KELVORA_WINDEPLOYQT windeployqt
            HINTS ${QT6_INSTALL_PREFIX}/${QT6_INSTALL_BINS} REQUIRED)
    endif()
    # The library's file name differs between compilers (kelvora-app.dll, libkelvora-app.dll).
    # windeployqt also adds the compiler's runtime (MinGW DLLs, or the MSVC redistributable).
    install(CODE "
        set(prefix \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
        execute_process(
            COMMAND \"${KELVORA_WINDEPLOYQT}\" --verbose 0 --dir \"\${prefix}\"
                \"\${prefix}/$<TARGET_FILE_NAME:kelvora>\" \"\${prefix}/$<TARGET_FILE_NAME:app>\"
                \"\${prefix}/$<TARGET_FILE_NAME:kelvora-core>\"
                \"\${prefix}/$<TARGET_FILE_NAME:kelvora-network>\"
                \"\${prefix}/$<TARGET_FILE_NAME:kelvora-pdf>\"
            RESULT_VARIABLE result)
        if(NOT result EQUAL 0)
            message(FATAL_ERROR \"windeployqt failed: \${result}\")
        endif()")
else()
    # Linux: the program finds its libraries through its relative run path ($ORIGIN/../lib, set
    # with the program), and the interface library the core beside it ($ORIGIN), so the
    # installed tree works wherever it is unpacked.
    set(KELVORA_INSTALL_BINDIR bin)
    set(KELVORA_INSTALL_LIBDIR lib)
    install(TARGETS kelvora RUNTIME DESTINATION ${KELVORA_INSTALL_BINDIR})
    install(TARGETS app kelvora-core LIBRARY DESTINATION ${KELVORA_INSTALL_LIBDIR})
    # Loaded from beside the library when a photo is taken, and on the first request.
    install(TARGETS kelvora-camera kelvora-network LIBRARY DESTINATION ${KELVORA_INSTALL_LIBDIR})
    # Loaded when the first PDF is previewed.
    install(TARGETS kelvora-pdf LIBRARY DESTINATION ${KELVORA_INSTALL_LIBDIR})

    install(FILES ${KELVORA_PACKAGING_DIR}/${KELVORA_APP_ID}.desktop
        DESTINATION share/applications)
    install(FILES ${KELVORA_PACKAGING_DIR}/${KELVORA_APP_ID}.metainfo.xml
        DESTINATION share/metainfo)

    # The icon theme's bitmap sizes are rendered from the one SVG at build time.
    add_executable(kelvora_render_icon_png ${KELVORA_PACKAGING_DIR}/render_icon_png.cpp)
    target_link_libraries(kelvora_render_icon_png PRIVATE Qt6::Gui Qt6::Svg kelvora_warnings)
    set(KELVORA_ICON_SIZES 16 32 48 64 128 256 512)
    set(icon_root ${CMAKE_BINARY_DIR}/packaging/icons/hicolor)
    set(icon_pngs)
    foreach(size ${KELVORA_ICON_SIZES})
        set(png ${icon_root}/${size}x${size}/apps/${KELVORA_APP_ID}.png)
        add_custom_command(OUTPUT ${png}
            COMMAND ${CMAKE_COMMAND} -E make_directory ${icon_root}/${size}x${size}/apps
            COMMAND kelvora_render_icon_png ${KELVORA_ICON_SVG} ${size} ${png}
            DEPENDS kelvora_render_icon_png ${KELVORA_ICON_SVG}
            COMMENT "Rendering the ${size} px icon"
            VERBATIM)
        list(APPEND icon_pngs ${png})
    endforeach()
    add_custom_target(kelvora_icons ALL DEPENDS ${icon_pngs})
    install(DIRECTORY ${icon_root} DESTINATION share/icons)
    install(FILES ${KELVORA_ICON_SVG} DESTINATION share/icons/hicolor/scalable/apps
        RENAME ${KELVORA_APP_ID}.svg)
endif()

set(CPACK_PACKAGE_NAME kelvora)
set(CPACK_PACKAGE_VENDOR "com.tarnesk")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${KELVORA_PACKAGE_CONTACT}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Persian desktop client for a legal-assistance service")
# Debian shows the long description as it is written: lines stay short.
set(CPACK_PACKAGE_DESCRIPTION
    "Kelvora keeps legal cases with a timeline of notes, asks an AI about a case
and gets answers citing articles of law, requests AI-written briefs, keeps
each case's documents and browses and searches a library of laws.
Its interface is Persian, right to left.")
set(CPACK_PACKAGE_INSTALL_DIRECTORY "Kelvora")
set(CPACK_STRIP_FILES TRUE)
set(CPACK_VERBATIM_VARIABLES TRUE)
# Packages are written under the build tree, away from the sources.
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)

if(WIN32)
    set(CPACK_GENERATOR NSIS)
    file(TO_NATIVE_PATH ${CMAKE_SOURCE_DIR}/host/win32/kelvora.ico KELVORA_NATIVE_ICO)
    set(CPACK_NSIS_PACKAGE_NAME "Kelvora")
    set(CPACK_NSIS_DISPLAY_NAME "Kelvora")
    set(CPACK_NSIS_MUI_ICON ${KELVORA_NATIVE_ICO})
    set(CPACK_NSIS_MUI_UNIICON ${KELVORA_NATIVE_ICO})
    set(CPACK_NSIS_INSTALLED_ICON_NAME "kelvora.exe")
    set(CPACK_NSIS_EXECUTABLES_DIRECTORY ".")
    set(CPACK_PACKAGE_EXECUTABLES "kelvora" "Kelvora")
    set(CPACK_CREATE_DESKTOP_LINKS "kelvora")
    set(CPACK_NSIS_MUI_FINISHPAGE_RUN "kelvora.exe")
    set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
    set(CPACK_NSIS_MANIFEST_DPI_AWARE ON)
else()
    set(CPACK_GENERATOR DEB)
    set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
    set(CPACK_DEBIAN_PACKAGE_NAME kelvora)
    set(CPACK_DEBIAN_PACKAGE_VERSION "${KELVORA_VERSION_NAME}+${KELVORA_BUILD_NUMBER}")
    set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
    set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${KELVORA_PACKAGE_CONTACT}")
    set(CPACK_DEBIAN_PACKAGE_SECTION misc)
    set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
    # Library dependencies come from the binaries themselves. SVG images load through Qt's
    # image plug-in, which no linker sees; Qt's Persian texts for the standard dialogs are a
    # separate Debian package.
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6svg6")
    set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")
endif()

include(CPack)

if(KELVORA_BUILD_TESTS AND NOT WIN32)
    # Builds the package, checks its contents and metadata, unpacks it into a throwaway root and
    # starts the program from there.
    add_test(NAME packaging.deb_contents
        COMMAND ${CMAKE_COMMAND}
            -DBUILD_DIR=${CMAKE_BINARY_DIR}
            -DWORK_DIR=${CMAKE_BINARY_DIR}/packaging/deb-test
            -DAPP_ID=${KELVORA_APP_ID}
            -DPACKAGE_VERSION=${CPACK_DEBIAN_PACKAGE_VERSION}
            -DVERSION_NAME=${KELVORA_VERSION_NAME}
            "-DICON_SIZES=${KELVORA_ICON_SIZES}"
            -P ${KELVORA_PACKAGING_DIR}/check_deb.cmake)
    set_tests_properties(packaging.deb_contents PROPERTIES LABELS packaging TIMEOUT 180)
endif()
