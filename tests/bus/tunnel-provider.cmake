# The Linux tunnel system against the development provider, both on a private session bus.
if(TARGET fake-tunnel-provider)
  add_test(NAME tunnel_provider_bus
    COMMAND dbus-run-session -- $<TARGET_FILE:qv_tests> --gtest_brief=1 --gtest_filter=LinuxTunnelSystemBus.*)
  set_tests_properties(tunnel_provider_bus PROPERTIES
    ENVIRONMENT "QV_FAKE_TUNNEL_PROVIDER=$<TARGET_FILE:fake-tunnel-provider>;LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_SOURCE_DIR}/lsan.supp;ASAN_OPTIONS=detect_odr_violation=0"
    TIMEOUT 120)
endif()
