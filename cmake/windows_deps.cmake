# Third-party code for the Windows build, built from Debian's sources for the target:
# jsoncpp and expat (their Debian source packages, fetched by scripts/setup-windows.sh), GoogleTest
# (libgtest-dev's sources) and CLI11 (header-only). The targets carry the names the
# Linux build gets from find_package, so the folders below link them the same way.

set(ZARVON_JSONCPP_SOURCE "${CMAKE_SOURCE_DIR}/build/win64-deps/jsoncpp" CACHE PATH
    "jsoncpp's source tree (Debian source package)")
set(ZARVON_EXPAT_SOURCE "${CMAKE_SOURCE_DIR}/build/win64-deps/expat/expat" CACHE PATH
    "expat's source tree (Debian source package)")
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

# expat as a static library, configured as Debian builds it (namespaces and DTDs known, so
# the parser can refuse a document type itself); the entropy for its hash salt comes from
# rand_s.
if(NOT EXISTS "${ZARVON_EXPAT_SOURCE}/lib/xmlparse.c")
  message(FATAL_ERROR "no expat source in ${ZARVON_EXPAT_SOURCE}: run scripts/setup-windows.sh")
endif()
set(_xp ${ZARVON_EXPAT_SOURCE}/lib)
file(WRITE ${CMAKE_BINARY_DIR}/expat-config/expat_config.h
     "#define BYTEORDER 1234\n#define XML_CONTEXT_BYTES 1024\n#define XML_DTD 1\n"
     "#define XML_NS 1\n#define HAVE_STDLIB_H 1\n#define HAVE_STRING_H 1\n")
add_library(zarvon_expat STATIC ${_xp}/xmlparse.c ${_xp}/xmlrole.c ${_xp}/xmltok.c)
target_include_directories(zarvon_expat PRIVATE ${CMAKE_BINARY_DIR}/expat-config)
target_include_directories(zarvon_expat SYSTEM PUBLIC ${_xp})
target_compile_definitions(zarvon_expat PUBLIC XML_STATIC)
# Its own Windows header sets the lean form itself.
target_compile_options(zarvon_expat PRIVATE -UWIN32_LEAN_AND_MEAN)
add_library(EXPAT::EXPAT ALIAS zarvon_expat)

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
