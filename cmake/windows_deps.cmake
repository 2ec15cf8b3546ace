# Third-party code for the Windows build, built from Debian's sources for the target:
# jsoncpp (its Debian source package, fetched by scripts/setup-windows.sh), GoogleTest
# (libgtest-dev's sources) and CLI11 (header-only). The targets carry the names the
# Linux build gets from find_package, so the folders below link them the same way.

set(ZARVON_JSONCPP_SOURCE "${CMAKE_SOURCE_DIR}/build/win64-deps/jsoncpp" CACHE PATH
    "jsoncpp's source tree (Debian source package)")
set(ZARVON_GTEST_SOURCE "/usr/src/googletest" CACHE PATH "GoogleTest's source tree")
set(ZARVON_CLI11_INCLUDE "/usr/include/CLI" CACHE PATH "CLI11's header folder")

# Static runtime: the programs run without any DLL beside them.
add_link_options(-static -static-libgcc -static-libstdc++)
# g++ 12 at -O3 reports "const char* + std::string" inside libstdc++ as an overlapping
# copy (GCC bug 105651), a false alarm that the Linux build at -O2 does not raise.
add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Wno-restrict>)

if(NOT EXISTS "${ZARVON_JSONCPP_SOURCE}/src/lib_json/json_value.cpp")
  message(FATAL_ERROR "no jsoncpp source in ${ZARVON_JSONCPP_SOURCE}: run scripts/setup-windows.sh")
endif()
set(_js ${ZARVON_JSONCPP_SOURCE}/src/lib_json)
add_library(zarvon_jsoncpp STATIC ${_js}/json_reader.cpp ${_js}/json_value.cpp
                                  ${_js}/json_writer.cpp)
target_include_directories(zarvon_jsoncpp SYSTEM PUBLIC ${ZARVON_JSONCPP_SOURCE}/include)
target_include_directories(zarvon_jsoncpp PRIVATE ${_js})
set_target_properties(zarvon_jsoncpp PROPERTIES CXX_STANDARD 11)
add_library(PkgConfig::JSONCPP ALIAS zarvon_jsoncpp)

# CLI11 alone, copied out of the system include folder so that no other header of the
# build machine can be picked up by the cross compiler.
file(COPY ${ZARVON_CLI11_INCLUDE} DESTINATION ${CMAKE_BINARY_DIR}/win-include)
add_library(zarvon_cli11 INTERFACE)
target_include_directories(zarvon_cli11 SYSTEM INTERFACE ${CMAKE_BINARY_DIR}/win-include)
add_library(CLI11::CLI11 ALIAS zarvon_cli11)

if(BUILD_TESTING)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
  # Defines GTest::gtest_main and GTest::gmock itself.
  add_subdirectory(${ZARVON_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
endif()
