# The Linux tunnel system against a scripted provider in the test process, on a private session bus.
add_test(NAME tunnel_provider_limits
  COMMAND dbus-run-session -- $<TARGET_FILE:qv_tests> --gtest_brief=1 --gtest_filter=LinuxTunnelProviderLimits.*)
set_tests_properties(tunnel_provider_limits PROPERTIES
  ENVIRONMENT "QV_PRIVATE_SESSION_BUS=1;LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_SOURCE_DIR}/lsan.supp;ASAN_OPTIONS=detect_odr_violation=0"
  TIMEOUT 120)
