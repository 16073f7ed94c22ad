# Installs the check utility's autostart entry (path in valmor_autostart_entry) where the
# desktop looks for it: /etc/xdg/autostart for an installation under /usr (the system's
# programs, the package), otherwise etc/xdg/autostart below the prefix.
if(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
    set(valmor_autostart_folder "/etc/xdg/autostart")
else()
    set(valmor_autostart_folder "${CMAKE_INSTALL_PREFIX}/etc/xdg/autostart")
endif()
file(INSTALL DESTINATION "${valmor_autostart_folder}" TYPE FILE
    RENAME checkadjustrack.desktop
    FILES "${valmor_autostart_entry}")
