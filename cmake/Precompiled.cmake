# Precompiled headers: the standard library, GoogleTest and Qt Test are parsed
# once per build instead of once per source file. Three kinds are made: one for
# the program's and tools' code and the fuzz targets (LIBRARY: the standard
# library), one for GoogleTest code (GTEST: and GoogleTest) and one for Qt Test
# programs (QTEST: and Qt with Qt Test). Each is built once by a small target of
# its own and used by every target of its kind (REUSE_FROM), so a new unit or
# test gets it without anything to add.
#
# Only Qt Test programs get Qt's headers: they include them all anyway, while a
# unit of ours that includes no Qt header must not meet Qt's keyword macros
# (slots, signals, emit, foreach, forever) in one build and not in another.
#
# A compiler cache cannot store compilations that use a precompiled header
# (ccache refuses them unless it is told to be sloppy), so they are off by
# default when a compiler launcher is set: the cache serves those builds better.
#
# A precompiled header is only taken where it was made with the same macros, so
# its own target defines no more than every user does: what Qt6::Core defines,
# and for Qt Test what every Qt Test program does.

if(CMAKE_CXX_COMPILER_LAUNCHER)
    set(quz_pch_default OFF)
else()
    set(quz_pch_default ON)
endif()
option(QUZ_PCH "Precompile the headers of the standard library, Qt and GoogleTest" ${quz_pch_default})

set(QUZ_PCH_STANDARD
    <algorithm> <array> <atomic> <chrono> <cstddef> <cstdint> <cstring> <functional> <limits> <map>
    <memory> <mutex> <optional> <set> <span> <stdexcept> <string> <string_view> <thread> <utility> <vector>)
set(QUZ_PCH_QT
    <QtCore/QtCore> <QtGui/QColor> <QtGui/QImage> <QtGui/QPainter> <QtWidgets/QApplication> <QtWidgets/QDialog>
    <QtWidgets/QLabel> <QtWidgets/QLineEdit> <QtWidgets/QPushButton> <QtWidgets/QWidget> <QtTest/QtTest>)

# The target that makes the precompiled header of a kind from the given headers,
# compiled with the options of that kind's targets.
function(quz_add_precompiled kind)
    cmake_parse_arguments(ARG "" "" "HEADERS;OPTIONS;DEFINITIONS;LINK" ${ARGN})
    if(NOT QUZ_PCH)
        return()
    endif()
    set(source ${CMAKE_BINARY_DIR}/precompiled/${kind}.cpp)
    if(NOT EXISTS ${source})
        file(WRITE ${source} "// The precompiled header of this kind is made with this empty unit.\n")
    endif()
    set(target quz_precompiled_${kind})
    add_library(${target} OBJECT EXCLUDE_FROM_ALL ${source})
    target_compile_options(${target} PRIVATE ${ARG_OPTIONS})
    target_compile_definitions(${target} PRIVATE ${ARG_DEFINITIONS})
    target_link_libraries(${target} PRIVATE Qt6::Core ${ARG_LINK})
    target_precompile_headers(${target} PRIVATE ${QUZ_PCH_STANDARD} ${ARG_HEADERS})
endfunction()

# Gives a target the precompiled header of its kind (LIBRARY, GTEST or QTEST).
function(quz_precompile target kind)
    if(QUZ_PCH)
        target_precompile_headers(${target} REUSE_FROM quz_precompiled_${kind})
    endif()
endfunction()
