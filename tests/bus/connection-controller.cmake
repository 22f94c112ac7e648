# The connection controller through the Linux tunnel system and the development provider, on a private
# session bus.
if(TARGET fake-tunnel-provider)
  add_test(NAME connection_controller_bus
    COMMAND dbus-run-session -- $<TARGET_FILE:qv_tests> --gtest_brief=1 --gtest_filter=ConnectionControllerBus.*)
  set_tests_properties(connection_controller_bus PROPERTIES
    ENVIRONMENT "QV_FAKE_TUNNEL_PROVIDER=$<TARGET_FILE:fake-tunnel-provider>;LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_SOURCE_DIR}/lsan.supp;ASAN_OPTIONS=detect_odr_violation=0"
    TIMEOUT 120)
endif()
