# Helpers shared by every folder: a static library per source folder, and a test
# executable per test folder. Sources are collected from the folder, so adding a
# unit means adding its .h/.cpp pair and nothing else.

set(QUZ_WARNINGS -Wall -Wextra)
# Test code is compiled without optimisation: it compiles several times faster,
# and the code under test keeps the optimisation of the build.
set(QUZ_TEST_OPTIONS ${QUZ_WARNINGS} -O0)

include(${CMAKE_CURRENT_LIST_DIR}/Precompiled.cmake)
quz_add_precompiled(LIBRARY OPTIONS ${QUZ_WARNINGS})

function(quz_add_library name)
    cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    if(NOT sources) # a folder whose units are still to come
        add_library(${name} INTERFACE)
        target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR}/src)
        target_link_libraries(${name} INTERFACE ${ARG_DEPS})
        return()
    endif()
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
    target_compile_options(${name} PRIVATE ${QUZ_WARNINGS})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
    quz_precompile(${name} LIBRARY)
endfunction()

# One GoogleTest executable from every .cpp of the current folder (sub folders
# are left to their own CMakeLists).
function(quz_add_gtest name)
    cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    if(NOT sources)
        return()
    endif()
    add_executable(${name} ${sources})
    target_compile_options(${name} PRIVATE ${QUZ_TEST_OPTIONS})
    quz_precompile(${name} GTEST)
    target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} quz_testsupport quz_test_home GTest::gtest GTest::gmock)
    if(TARGET quz_default_data)
        add_dependencies(${name} quz_default_data)
    endif()
    add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QUZ_APP_DIR=${QUZ_APP_DIR}")
endfunction()

# One Qt Test executable per .cpp file (widget tests on the offscreen platform).
function(quz_add_qtests prefix)
    cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    foreach(src ${sources})
        get_filename_component(base ${src} NAME_WE)
        set(target ${prefix}_${base})
        add_executable(${target} ${src})
        set_target_properties(${target} PROPERTIES AUTOMOC ON)
        target_compile_options(${target} PRIVATE ${QUZ_TEST_OPTIONS})
        quz_precompile(${target} QTEST)
        target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
        target_link_libraries(${target} PRIVATE ${ARG_DEPS} quz_test_home Qt6::Test Qt6::Widgets)
        if(TARGET quz_default_data)
            add_dependencies(${target} quz_default_data)
        endif()
        add_test(NAME ${target} COMMAND ${target})
        set_tests_properties(${target} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QUZ_APP_DIR=${QUZ_APP_DIR}")
    endforeach()
endfunction()
