# Shared compile settings and helpers for the project's targets.

function(ondral_set_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
  if(ONDRAL_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# Precompiled headers: the Qt and standard headers nearly every file includes.
# They cut the parse time of each translation unit, which is most of a build.
set(ONDRAL_PCH_HEADERS
  <QObject> <QString> <QStringList> <QByteArray> <QVariant> <QList> <QMap> <QHash>
  <QJsonObject> <QJsonArray> <QJsonDocument> <QJsonValue> <QDateTime> <QUuid> <QFuture> <QPromise>
  <memory> <functional> <optional> <vector> <string> <chrono> <stdexcept>)

# ondral_add_library(<name> SOURCES ... [PUBLIC_LIBS ...] [PRIVATE_LIBS ...])
# One static library per folder; headers are included as "<folder>/Header.h" from src/.
function(ondral_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
  target_precompile_headers(${name} PRIVATE ${ONDRAL_PCH_HEADERS})
  target_compile_options(${name} PRIVATE ${ONDRAL_FUZZED_CODE_OPTIONS})
  ondral_set_warnings(${name})
endfunction()

# ondral_add_test(<name> SOURCES ... LIBS ... [LABELS ...] [ENVIRONMENT ...] [RESOURCE_LOCK ...])
# One GoogleTest executable per test folder, discovered into CTest. Tests run
# headless; those that need X, audio, D-Bus or a keyring carry a label so the
# rest can run without the service wrapper of test.sh. Tests that share a real
# resource that cannot be shared (an X key grab, the clipboard, the default
# microphone) name it in RESOURCE_LOCK, so CTest never runs them at once.
function(ondral_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;LABELS;ENVIRONMENT;RESOURCE_LOCK" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} ondral_test_support GTest::gmock)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_precompile_headers(${name} PRIVATE ${ONDRAL_PCH_HEADERS} <gtest/gtest.h> <gmock/gmock.h> <QSignalSpy>)
  ondral_set_warnings(${name})
  set(env QT_QPA_PLATFORM=offscreen ONDRAL_SOURCE_DIR=${PROJECT_SOURCE_DIR} ${ARG_ENVIRONMENT})
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 30
    TEST_LIST ${name}_TESTS)
  # The discovered tests' properties are set by a script that CTest runs after
  # the discovery: gtest_discover_tests' PROPERTIES flattens list values, so
  # a second variable or lock would become a property name of its own.
  set(properties_script "${CMAKE_CURRENT_BINARY_DIR}/${name}_properties.cmake")
  file(WRITE "${properties_script}"
    "if(${name}_TESTS)\n"
    "  set_tests_properties(\${${name}_TESTS} PROPERTIES\n"
    "    ENVIRONMENT [==[${env}]==] LABELS [==[${ARG_LABELS}]==] RESOURCE_LOCK [==[${ARG_RESOURCE_LOCK}]==] TIMEOUT 120)\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${properties_script}")
endfunction()
