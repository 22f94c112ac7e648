# The system keychain store against a real Secret Service: a throwaway GNOME Keyring on a private bus.
find_program(QV_DBUS_RUN_SESSION dbus-run-session)
find_program(QV_GNOME_KEYRING_DAEMON gnome-keyring-daemon)
if(QV_DBUS_RUN_SESSION AND QV_GNOME_KEYRING_DAEMON)
  add_test(NAME keychain_secret_service
    COMMAND ${QV_DBUS_RUN_SESSION} -- sh ${CMAKE_CURRENT_SOURCE_DIR}/bus/with-keyring.sh
            $<TARGET_FILE:qv_tests> --gtest_brief=1 --gtest_filter=KeychainStoreSecretService.*)
  set_tests_properties(keychain_secret_service PROPERTIES
    ENVIRONMENT "LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_SOURCE_DIR}/lsan.supp;ASAN_OPTIONS=detect_odr_violation=0"
    TIMEOUT 120)
else()
  message(STATUS "dbus-run-session or gnome-keyring-daemon missing: the Secret Service test is not built")
endif()
