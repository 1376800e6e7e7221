# Builds the Debian package of the build tree BUILD_DIR and checks it the way a user gets it:
# its control fields and file list, the desktop entry and metainfo as installed, the icon sizes,
# and that the unpacked program starts with its own library through the run path alone.
# Called by CTest with -DBUILD_DIR, -DWORK_DIR, -DAPP_ID, -DPACKAGE_VERSION, -DVERSION_NAME and
# -DICON_SIZES.
cmake_minimum_required(VERSION 3.25)

function(fail)
    string(JOIN "" text ${ARGN})
    message(FATAL_ERROR "${text}")
endfunction()

function(need_tool var name hint)
    find_program(${var} ${name})
    if(NOT ${var})
        fail("${name} is missing (${hint}); run scripts/setup")
    endif()
endfunction()

# Runs a command; fails with its output unless it exits 0. OUT receives standard output.
function(run out)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE stdout
        ERROR_VARIABLE stderr)
    if(NOT rc EQUAL 0)
        string(JOIN " " shown ${ARGN})
        fail("`${shown}` exited with ${rc}\n${stdout}\n${stderr}")
    endif()
    set(${out} "${stdout}" PARENT_SCOPE)
endfunction()

need_tool(CPACK cpack "cmake")
need_tool(DPKG_DEB dpkg-deb "dpkg")
need_tool(DESKTOP_FILE_VALIDATE desktop-file-validate "Debian package desktop-file-utils")
need_tool(APPSTREAMCLI appstreamcli "Debian package appstream")
need_tool(LDD ldd "libc-bin")

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})

# The package, from the current build tree.
run(ignored ${CPACK} --config ${BUILD_DIR}/CPackConfig.cmake -G DEB -B ${WORK_DIR}/out)
file(GLOB debs ${WORK_DIR}/out/*.deb)
list(LENGTH debs deb_count)
if(NOT deb_count EQUAL 1)
    fail("expected one .deb in ${WORK_DIR}/out, found: ${debs}")
endif()
set(deb ${debs})

# Control fields. Depends is filled by dpkg-shlibdeps, so it names the Qt and keychain libraries.
function(field name out)
    run(value ${DPKG_DEB} -f ${deb} ${name})
    string(STRIP "${value}" value)
    set(${out} "${value}" PARENT_SCOPE)
endfunction()
field(Package package)
field(Version version)
field(Depends depends)
field(Section section)
field(Maintainer maintainer)
field(Description description)
if(NOT package STREQUAL "kelvora")
    fail("Package is '${package}', expected kelvora")
endif()
if(NOT version STREQUAL PACKAGE_VERSION)
    fail("Version is '${version}', expected ${PACKAGE_VERSION}")
endif()
foreach(library libqt6widgets6 libqt6network6 libqt6svg6 libqt6keychain1 libc6)
    if(NOT depends MATCHES "(^|, )${library}( |,|$)")
        fail("Depends does not name ${library}: ${depends}")
    endif()
endforeach()
if(section STREQUAL "")
    fail("Section is empty")
endif()
if(NOT maintainer MATCHES "^[^<]+ <[^@>]+@[^>]+>$")
    fail("Maintainer '${maintainer}' is not 'Name <address>'")
endif()
if(NOT description MATCHES "\n .+")
    fail("Description has no long text: ${description}")
endif()

# File list: the program, its two libraries, its network and PDF modules, the menu entry, the
# metainfo and every icon.
run(listing ${DPKG_DEB} -c ${deb})
set(expected
    ./usr/bin/kelvora
    ./usr/lib/libkelvora-app.so
    ./usr/lib/libkelvora-core.so
    ./usr/lib/kelvora-network.so
    ./usr/lib/kelvora-pdf.so
    ./usr/share/applications/${APP_ID}.desktop
    ./usr/share/metainfo/${APP_ID}.metainfo.xml
    ./usr/share/icons/hicolor/scalable/apps/${APP_ID}.svg)
foreach(size ${ICON_SIZES})
    list(APPEND expected ./usr/share/icons/hicolor/${size}x${size}/apps/${APP_ID}.png)
endforeach()
foreach(path ${expected})
    string(REPLACE "." "\\." pattern "${path}")
    if(NOT listing MATCHES " ${pattern}(\n|$)")
        fail("the package lacks ${path}; it holds:\n${listing}")
    endif()
endforeach()
if(NOT listing MATCHES "-rwxr-xr-x [^\n]* \\./usr/bin/kelvora\n")
    fail("/usr/bin/kelvora is not an executable file:\n${listing}")
endif()

# Unpacked into a throwaway root, as dpkg would lay it out.
set(root ${WORK_DIR}/root)
run(ignored ${DPKG_DEB} -x ${deb} ${root})
set(desktop ${root}/usr/share/applications/${APP_ID}.desktop)
set(metainfo ${root}/usr/share/metainfo/${APP_ID}.metainfo.xml)
run(ignored ${DESKTOP_FILE_VALIDATE} ${desktop})
run(ignored ${APPSTREAMCLI} validate --no-net ${metainfo})

# The three files name each other: a rename of one must not leave the menu without a program,
# an icon or a software-centre entry.
file(READ ${desktop} desktop_text)
foreach(key Exec Icon)
    if(NOT desktop_text MATCHES "\n${key}=([^\n]*)")
        fail("the desktop entry has no ${key}")
    endif()
    set(desktop_${key} ${CMAKE_MATCH_1})
endforeach()
if(NOT EXISTS ${root}/usr/bin/${desktop_Exec})
    fail("Exec=${desktop_Exec} is not a program of the package")
endif()
if(NOT desktop_Icon STREQUAL APP_ID)
    fail("Icon=${desktop_Icon}, but the icons are installed as ${APP_ID}")
endif()
foreach(language "" "\\[fa\\]")
    foreach(key Name Comment)
        if(NOT desktop_text MATCHES "\n${key}${language}=[^\n]+")
            fail("the desktop entry has no ${key}${language}")
        endif()
    endforeach()
endforeach()
file(READ ${metainfo} metainfo_text)
if(NOT metainfo_text MATCHES "<launchable type=\"desktop-id\">${APP_ID}\\.desktop</launchable>")
    fail("the metainfo does not launch ${APP_ID}.desktop")
endif()
if(NOT metainfo_text MATCHES "<release version=\"${VERSION_NAME}\"")
    fail("the metainfo has no release entry for version ${VERSION_NAME}")
endif()

# Each PNG is the size its folder claims (width and height of the IHDR chunk).
foreach(size ${ICON_SIZES})
    set(png ${root}/usr/share/icons/hicolor/${size}x${size}/apps/${APP_ID}.png)
    file(READ ${png} header LIMIT 24 HEX)
    string(SUBSTRING "${header}" 0 16 signature)
    string(SUBSTRING "${header}" 32 8 width_hex)
    string(SUBSTRING "${header}" 40 8 height_hex)
    math(EXPR width "0x${width_hex}")
    math(EXPR height "0x${height_hex}")
    if(NOT signature STREQUAL "89504e470d0a1a0a" OR NOT width EQUAL size
       OR NOT height EQUAL size)
        fail("${png} is not a ${size}x${size} PNG (${signature}, ${width}x${height})")
    endif()
endforeach()

# The unpacked program must take its libraries from the unpacked tree, not from the build tree
# or a library path.
set(clean_env ${CMAKE_COMMAND} -E env --unset=LD_LIBRARY_PATH)
run(libraries ${clean_env} ${LDD} ${root}/usr/bin/kelvora)
foreach(library libkelvora-app libkelvora-core)
    if(NOT libraries MATCHES "${library}\\.so => (/[^ \n]+)")
        fail("the unpacked kelvora does not find ${library}.so:\n${libraries}")
    endif()
    file(REAL_PATH ${CMAKE_MATCH_1} resolved)
    file(REAL_PATH ${root}/usr/lib/${library}.so packaged)
    if(NOT resolved STREQUAL packaged)
        fail("the unpacked kelvora loads ${resolved} instead of ${packaged}")
    endif()
endforeach()
# The interface library finds the core beside it by its own run path ($ORIGIN), not only
# through the program's.
run(app_libraries ${clean_env} ${LDD} ${root}/usr/lib/libkelvora-app.so)
if(NOT app_libraries MATCHES "libkelvora-core\\.so => (/[^ \n]+)")
    fail("the unpacked libkelvora-app.so does not find the core:\n${app_libraries}")
endif()
file(REAL_PATH ${CMAKE_MATCH_1} resolved)
file(REAL_PATH ${root}/usr/lib/libkelvora-core.so packaged)
if(NOT resolved STREQUAL packaged)
    fail("the unpacked libkelvora-app.so loads ${resolved} instead of ${packaged}")
endif()

# The network module, loaded from beside the library on the first request, finds everything
# it links.
run(module_libraries ${clean_env} ${LDD} ${root}/usr/lib/kelvora-network.so)
if(module_libraries MATCHES "not found" OR NOT module_libraries MATCHES "libQt6Network")
    fail("the unpacked network module does not find its libraries:\n${module_libraries}")
endif()
# So does the PDF module of the document preview.
run(pdf_libraries ${clean_env} ${LDD} ${root}/usr/lib/kelvora-pdf.so)
if(pdf_libraries MATCHES "not found" OR NOT pdf_libraries MATCHES "libQt6Pdf")
    fail("the unpacked PDF module does not find its libraries:\n${pdf_libraries}")
endif()

# Starts from the unpacked tree, paints its first frame and exits 0. Its data goes to a folder
# of the test, and the remote configuration to a closed loopback port, so nothing leaves the
# machine.
file(MAKE_DIRECTORY ${WORK_DIR}/data)
execute_process(
    COMMAND ${clean_env} QT_QPA_PLATFORM=offscreen KELVORA_EXIT_AFTER_FIRST_FRAME=1
        KELVORA_DATA_DIR=${WORK_DIR}/data
        KELVORA_REMOTE_CONFIG_URL=http://127.0.0.1:9/config.json KELVORA_REMOTE_CONFIG_URL2=
        ${root}/usr/bin/kelvora
    RESULT_VARIABLE rc OUTPUT_VARIABLE stdout ERROR_VARIABLE stderr TIMEOUT 60)
if(NOT rc EQUAL 0)
    fail("the unpacked kelvora exited with ${rc}\n${stdout}\n${stderr}")
endif()
if(NOT stderr MATCHES "first-frame [0-9]")
    fail("the unpacked kelvora did not report its first frame:\n${stderr}")
endif()
message(STATUS "package ${deb} checked")
