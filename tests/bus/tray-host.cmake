# The panel's status-notifier watcher, played by the test itself on a private session bus.
add_test(NAME qv_tray_host_bus
  COMMAND dbus-run-session -- $<TARGET_FILE:qv_tests> --gtest_brief=1 --gtest_filter=StatusNotifierTrayHostBus.*)
set_tests_properties(qv_tray_host_bus PROPERTIES
  ENVIRONMENT "QV_PRIVATE_SESSION_BUS=1;LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_SOURCE_DIR}/lsan.supp;ASAN_OPTIONS=detect_odr_violation=0"
  TIMEOUT 120)
