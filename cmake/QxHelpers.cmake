# Helpers shared by every CMakeLists.txt of the project.

set(QX_WARNINGS -Wall -Wextra)
set(QX_SANITIZER_FLAGS -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
if(QX_SANITIZE)
    add_compile_options(${QX_SANITIZER_FLAGS})
    add_link_options(-fsanitize=address,undefined)
endif()
if(QX_FUZZ)
    # Instrument every library for coverage; only fuzz targets link the fuzzer's main.
    add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# qx_core_library(NAME SOURCES ... [DEPS ...])
# A Qt-free static library; the repository root is its include root ("common/ini/ini.h").
# Every core library is remembered so that qxcli and the programs can link them all.
function(qx_core_library name)
    cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
    add_library(${name} STATIC ${A_SOURCES})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
    target_compile_options(${name} PRIVATE ${QX_WARNINGS})
    target_link_libraries(${name} PUBLIC ${A_DEPS})
    set_property(GLOBAL APPEND PROPERTY QX_CORE_LIBS ${name})
endfunction()

# qx_program(NAME SOURCES ... [DEPS ...]): a program of the sample installation.
function(qx_program name)
    cmake_parse_arguments(A "" "OUTPUT_SUBDIR" "SOURCES;DEPS" ${ARGN})
    add_executable(${name} ${A_SOURCES})
    target_compile_options(${name} PRIVATE ${QX_WARNINGS})
    target_link_libraries(${name} PRIVATE ${A_DEPS})
    set_target_properties(${name} PROPERTIES
        RUNTIME_OUTPUT_DIRECTORY ${QX_SAMPLE_DIR}/${A_OUTPUT_SUBDIR})
endfunction()

# qx_test(NAME SOURCES ... [DEPS ...] [LABELS ...]): a GoogleTest executable registered with CTest.
# Tests see QX_SOURCE_DIR, QX_SAMPLE_DIR, QX_REAL_FIXTURES and QX_TEST_DIR (the test's own folder).
function(qx_test name)
    cmake_parse_arguments(A "" "" "SOURCES;DEPS;LABELS" ${ARGN})
    add_executable(${name} ${A_SOURCES})
    target_compile_options(${name} PRIVATE ${QX_WARNINGS})
    target_link_libraries(${name} PRIVATE ${A_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
    target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
    target_compile_definitions(${name} PRIVATE
        QX_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
        QX_SAMPLE_DIR="${QX_SAMPLE_DIR}"
        QX_REAL_FIXTURES="${QX_REAL_FIXTURES}"
        QX_TEST_DIR="${CMAKE_CURRENT_SOURCE_DIR}")
    include(GoogleTest)
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                         PROPERTIES LABELS "${A_LABELS}")
endfunction()

# qx_qtest(NAME SOURCES ... DEPS ...): a QtTest program of the windows, run by CTest on the
# offscreen platform (label gui); it sees QX_SAMPLE_DIR and QX_SOURCE_DIR.
function(qx_qtest name)
    cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
    add_executable(${name} ${A_SOURCES})
    set_target_properties(${name} PROPERTIES AUTOMOC ON)
    target_compile_options(${name} PRIVATE ${QX_WARNINGS})
    target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} PRIVATE ${A_DEPS} Qt6::Test)
    target_compile_definitions(${name} PRIVATE QX_SAMPLE_DIR="${QX_SAMPLE_DIR}" QX_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" LABELS gui TIMEOUT 300)
endfunction()

# qx_fuzz(NAME SOURCES ... [DEPS ...] [SECONDS n] [CORPUS dir])
# A libFuzzer target, built only with QX_FUZZ; CTest runs it for a bounded time.
function(qx_fuzz name)
    cmake_parse_arguments(A "" "SECONDS;CORPUS" "SOURCES;DEPS" ${ARGN})
    if(NOT QX_FUZZ)
        return()
    endif()
    if(NOT A_SECONDS)
        set(A_SECONDS 20)
    endif()
    add_executable(${name} ${A_SOURCES})
    target_compile_options(${name} PRIVATE ${QX_WARNINGS} -fsanitize=fuzzer)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(${name} PRIVATE ${A_DEPS})
    target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
    set(corpus_args)
    if(A_CORPUS)
        set(corpus_args ${A_CORPUS})
    endif()
    add_test(NAME ${name}
             COMMAND ${name} -max_total_time=${A_SECONDS} -rss_limit_mb=2048 ${corpus_args})
    # Alone, so a fuzzer that keeps a core busy never slows the time-bound device tests.
    set_tests_properties(${name} PROPERTIES LABELS fuzz TIMEOUT 300 RUN_SERIAL TRUE)
endfunction()

# Links every core library registered so far (used by qxcli and the programs).
function(qx_link_all_core target)
    get_property(libs GLOBAL PROPERTY QX_CORE_LIBS)
    target_link_libraries(${target} PRIVATE ${libs})
endfunction()
