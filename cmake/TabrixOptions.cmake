# Where the programs go under the install prefix (cmake/Install.cmake): the
# users' commands in bin/, the program with its modules and the helper that
# tabrix-tool runs in a folder of their own under libexec/ (not lib/: the
# modules there are the program's own, not libraries for the linker's search
# path).
include(GNUInstallDirs)
set(TABRIX_INSTALL_LIBEXECDIR ${CMAKE_INSTALL_LIBEXECDIR}/tabrix CACHE STRING
    "Folder (under the prefix) of the program, its modules, its help file and tabrix-print")

# Every program and module is hardened as Debian builds its packages
# (dpkg-buildflags): position-independent executables, the stack protector,
# format checks, read-only relocations bound at start (relro, now), and the
# checked variants of the C library's functions wherever the build
# optimizes (the sanitizers do that checking themselves).
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
include(CheckPIESupported)
check_pie_supported(LANGUAGES CXX)

# One interface target carries the language level, warnings and defines that
# every Tabrix target uses. Link it PRIVATE from each target.
add_library(tabrix_options INTERFACE)
target_compile_features(tabrix_options INTERFACE cxx_std_20)
set(CMAKE_CXX_EXTENSIONS OFF)
target_compile_options(tabrix_options INTERFACE -Wall -Wextra -Wshadow=local -Wnon-virtual-dtor)
target_compile_options(tabrix_options INTERFACE -fstack-protector-strong -Wformat
                       -Werror=format-security)
if(NOT TABRIX_SANITIZE)
  target_compile_options(tabrix_options INTERFACE
    "$<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
endif()
target_link_options(tabrix_options INTERFACE LINKER:-z,relro LINKER:-z,now)
if(TABRIX_WERROR)
  target_compile_options(tabrix_options INTERFACE -Werror)
endif()
target_compile_definitions(tabrix_options INTERFACE
  QT_NO_CAST_FROM_ASCII
  QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
  QT_NO_FOREACH)
if(TABRIX_SANITIZE)
  target_compile_options(tabrix_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer
                                                  -fno-sanitize-recover=undefined)
  target_link_options(tabrix_options INTERFACE -fsanitize=address,undefined)
endif()

# tabrix_add_test(NAME name SOURCES ... LIBS ...): one GoogleTest program,
# registered with ctest test by test, and once more as a whole: all its tests
# in one process, in a shuffled order, three times over (the entry
# "name.whole", labelled "whole"), so that a test that depends on the ones
# before it, or leaves something behind, fails. The sanitizer pass leaves the
# whole runs out (ctest -LE whole): the test-by-test run covers the same code.
include(GoogleTest)
function(tabrix_add_test)
  cmake_parse_arguments(T "GUI" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE tabrix_options ${T_LIBS} GTest::gtest GTest::gtest_main)
  set(props ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  gtest_discover_tests(${T_NAME} DISCOVERY_TIMEOUT 60 PROPERTIES ${props})
  add_test(NAME ${T_NAME}.whole COMMAND ${T_NAME} --gtest_shuffle --gtest_repeat=3)
  set_tests_properties(${T_NAME}.whole PROPERTIES ${props} LABELS whole)
endfunction()
