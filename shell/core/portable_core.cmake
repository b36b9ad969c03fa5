# The portable core alone, for a cross build (tools/mingw-w64.cmake): standard
# C++ plus header-only Boost (Boost.URL compiled in from its sources) and
# nlohmann-json. Left out: asset_decode.cpp, since Brotli has no mingw build
# in Debian. Tests left out: those of the asset store (they pack assets with
# the Brotli encoder), of the listener (POSIX sockets) and of the context
# thread (POSIX threads).
set(ZANDEL_HEADER_STAGE "${CMAKE_BINARY_DIR}/host-headers")
file(MAKE_DIRECTORY "${ZANDEL_HEADER_STAGE}")
foreach(library boost nlohmann)
  file(CREATE_LINK "/usr/include/${library}" "${ZANDEL_HEADER_STAGE}/${library}" SYMBOLIC)
endforeach()

set(core "${CMAKE_SOURCE_DIR}/shell/core")
set(ZANDEL_SCRIPTS_CPP "${CMAKE_BINARY_DIR}/embedded_scripts.cpp")
file(READ "${core}/host_bridge.js" HOST_BRIDGE_SOURCE)
file(READ "${core}/bridge_relay.js" BRIDGE_RELAY_SOURCE)
file(READ "${core}/link_rule.js" LINK_RULE_SOURCE)
configure_file("${core}/embedded_scripts.cpp.in" "${ZANDEL_SCRIPTS_CPP}" @ONLY)

add_library(zandel_core STATIC
  "${core}/app_config.cpp" "${core}/app_context.cpp" "${core}/args.cpp"
  "${core}/asset_lookup.cpp" "${core}/asset_store.cpp" "${core}/bridge.cpp"
  "${core}/commands.cpp" "${core}/content_type.cpp" "${core}/event_registry.cpp"
  "${core}/json.cpp" "${core}/oauth_listener.cpp" "${core}/oauth_page.cpp"
  "${core}/oauth_service.cpp" "${core}/origin.cpp" "${core}/permissions.cpp"
  "${core}/shell_service.cpp" "${core}/url_parse.cpp" "${core}/url_rule.cpp"
  "${core}/url_library.cpp" "${ZANDEL_SCRIPTS_CPP}")
target_include_directories(zandel_core PUBLIC "${core}")
target_include_directories(zandel_core SYSTEM PUBLIC "${ZANDEL_HEADER_STAGE}")
target_compile_definitions(zandel_core PUBLIC BOOST_URL_NO_LIB BOOST_ALL_NO_LIB
                                       PRIVATE ZANDEL_VERSION="${PROJECT_VERSION}"
                                               ZANDEL_URL_HEADER_ONLY=1)
target_link_libraries(zandel_core PUBLIC ws2_32 mswsock)
target_link_options(zandel_core PUBLIC -static)

# GoogleTest from Debian's sources, built for the target.
set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest "${CMAKE_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL)

add_executable(zandel_core_tests
  "${CMAKE_SOURCE_DIR}/tests/cpp/bridge_test.cpp"
  "${CMAKE_SOURCE_DIR}/tests/cpp/json_test.cpp"
  "${CMAKE_SOURCE_DIR}/tests/cpp/url_rules_test.cpp")
target_link_libraries(zandel_core_tests PRIVATE zandel_core gtest_main)
