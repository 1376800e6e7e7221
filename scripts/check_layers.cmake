# The layer rule of the client: no file of kelvora-core (app/core_sources.cmake) includes a
# widget header, that is a header of a Qt widget module (<QtWidgets/...>, <QWidget>, <QLabel>,
# <QApplication>, ...) or a header of the interface library (app/ui_sources.cmake: the widget
# kit, the screens, the start-up screens, the entry). Lists every offending include and fails.
#
#   cmake -DWIDGET_HEADER_DIRS=<the include folders of Qt's widget modules> \
#         -P scripts/check_layers.cmake
#
# The test `layers.core_includes` runs it with the folders of the Qt the build found.
cmake_minimum_required(VERSION 3.25)

if(NOT DEFINED APP_DIR)
    set(APP_DIR ${CMAKE_CURRENT_LIST_DIR}/../app)
endif()
cmake_path(NORMAL_PATH APP_DIR)
if(NOT WIDGET_HEADER_DIRS)
    message(FATAL_ERROR "layers: give the include folders of Qt's widget modules "
                        "(-DWIDGET_HEADER_DIRS=/usr/include/<arch>/qt6/QtWidgets)")
endif()

include(${APP_DIR}/core_sources.cmake)
include(${APP_DIR}/ui_sources.cmake)

# Every header a widget module installs, under both of its names (<QLabel> and <qlabel.h>).
set(widget_headers)
foreach(dir ${WIDGET_HEADER_DIRS})
    file(GLOB names LIST_DIRECTORIES false RELATIVE ${dir} ${dir}/*)
    list(APPEND widget_headers ${names})
endforeach()
list(REMOVE_DUPLICATES widget_headers)
list(LENGTH widget_headers widget_header_count)
# An empty set would let every include through.
if(widget_header_count LESS 50 OR NOT "QWidget" IN_LIST widget_headers)
    message(FATAL_ERROR "layers: no Qt Widgets headers in '${WIDGET_HEADER_DIRS}' "
                        "(${widget_header_count} files)")
endif()

set(faults)
set(checked 0)
foreach(file ${KELVORA_CORE_SOURCES})
    math(EXPR checked "${checked} + 1")
    cmake_path(GET file PARENT_PATH folder)
    file(READ ${APP_DIR}/${file} text)
    string(REGEX MATCHALL "(^|\n)[ \t]*#[ \t]*include[ \t]*[<\"][^>\"\n]+[>\"]" lines "${text}")
    foreach(line ${lines})
        string(REGEX REPLACE "^\n?[ \t]*#[ \t]*include[ \t]*([<\"])([^>\"\n]+)[>\"]$"
                             "\\1;\\2" parts "${line}")
        list(GET parts 0 quote)
        list(GET parts 1 name)
        cmake_path(GET name FILENAME base)
        set(reason)
        if(name MATCHES "^Qt[A-Za-z]*Widgets(/|$)")
            set(reason "a header of a Qt widget module")
        elseif(NOT name MATCHES "/" AND base IN_LIST widget_headers)
            set(reason "a Qt Widgets header")
        elseif(quote STREQUAL "\"" AND name IN_LIST KELVORA_UI_SOURCES)
            set(reason "a header of the interface (app/ui_sources.cmake)")
        elseif(quote STREQUAL "\"")
            # A name relative to the including file's folder.
            set(relative ${folder}/${name})
            cmake_path(NORMAL_PATH relative)
            if(relative IN_LIST KELVORA_UI_SOURCES)
                set(reason "a header of the interface (app/ui_sources.cmake)")
            endif()
        endif()
        if(reason)
            # The line number of the first include of that name.
            string(STRIP "${line}" directive)
            string(FIND "${text}" "${directive}" at)
            string(SUBSTRING "${text}" 0 ${at} before)
            string(REGEX MATCHALL "\n" breaks "${before}")
            list(LENGTH breaks line_number)
            math(EXPR line_number "${line_number} + 1")
            list(APPEND faults "app/${file}:${line_number}: includes ${name}, ${reason}")
        endif()
    endforeach()
endforeach()

if(faults)
    list(LENGTH faults fault_count)
    list(JOIN faults "\n  " fault_text)
    message(FATAL_ERROR "layers: ${fault_count} widget include(s) in kelvora-core, which must "
                        "build without widgets:\n  ${fault_text}\nMove the file to "
                        "app/ui_sources.cmake, or the widget-free part of it to the core.")
endif()
message(STATUS "layers: ${checked} core files, none includes a widget header")
