# Tests that play a system service in the test process itself (a scripted tunnel provider, NetworkManager),
# on a private session bus.
add_test(NAME private_bus
  COMMAND dbus-run-session -- $<TARGET_FILE:qv_tests> --gtest_brief=1
    --gtest_filter=LinuxTunnelProviderLimits.*:PrimaryConnectionBus.*)
set_tests_properties(private_bus PROPERTIES
  ENVIRONMENT "QV_PRIVATE_SESSION_BUS=1;LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_SOURCE_DIR}/lsan.supp;ASAN_OPTIONS=detect_odr_violation=0"
  TIMEOUT 120)
