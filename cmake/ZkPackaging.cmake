# The Debian packages, one per component, made by CPack's DEB generator: it needs no debian/ tree
# beside the CMake install rules, which stay the one list of what goes where, and it computes
# each package's run-time dependencies from its binaries (dpkg-shlibdeps). scripts/package.sh
# configures a build for the prefix /usr and runs it.
set(ZK_PACKAGE_DESK zelkar-desk)
set(ZK_PACKAGE_CLUBCOMPUTER zelkar-club-computer)
set(ZK_PACKAGE_GATEWAY zelkar-gateway)
set(ZK_PACKAGE_PRINTFEED zelkar-printfeed)
set(ZK_PACKAGE_TOOLS zelkar-tools)
add_subdirectory(packaging)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zelkar)
set(CPACK_PACKAGE_VENDOR "Zelkar developers")
set(CPACK_PACKAGE_CONTACT "${ZK_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# The settings under /etc are installed by absolute paths: into the package's tree, never here.
set(CPACK_SET_DESTDIR ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL desk clubcomputer gateway printfeed tools)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)

set(summary_desk "computer club management: the operator's desk")
set(long_desk "The desk sells time on the club's computers by tariff, takes money for\n"
    "printed pages, traffic and goods, keeps prepaid customer accounts, closes\n"
    "shifts and writes period reports. It holds ZKServer, the database installer\n"
    "zkinstall with the install script, the language file and the help.")
set(summary_clubcomputer "computer club management: the lock of a club computer")
set(long_clubcomputer "The club client zkcl locks the screens, keyboard and mouse of a Linux club\n"
    "computer until the desk frees it, shows the customer's logon screens and the\n"
    "time left, and puts the customer user's home back between two customers.\n"
    "The package sets the computer up for it: the client's user and service, its\n"
    "settings in /etc (the server's address and the club key are asked through\n"
    "debconf), polkit rules, the X server's and the display manager's settings.")
set(summary_gateway "computer club management: the internet gateway agent")
set(long_gateway "zkgate keeps an nftables set of the club computers allowed out to the\n"
    "internet in step with the club server's messages, each for a lease the\n"
    "server renews.")
set(summary_printfeed "computer club management: the print feeder")
set(long_printfeed "zkprintfeed writes the print server's page log into the club's print log,\n"
    "from which the desk charges printed pages to the sessions of the computers\n"
    "that printed them.")
set(summary_tools "computer club management: automation and test tools")
set(long_tools "The automation module ZKresource with its driver zkauto, zkkill, which\n"
    "ends the club client, and zkclientsim, which plays club computers for\n"
    "trying the desk.")

set(depends_clubcomputer "debconf (>= 0.5) | debconf-2.0, adduser, systemd, x11-xserver-utils")
set(recommends_clubcomputer "lightdm, polkitd")
set(depends_gateway "nftables")
set(depends_printfeed "systemd")
set(recommends_printfeed "cups")
set(recommends_desk "postgresql")
foreach(component ${CPACK_COMPONENTS_ALL})
  string(TOUPPER ${component} upper)
  set(CPACK_DEBIAN_${upper}_PACKAGE_NAME ${ZK_PACKAGE_${upper}})
  string(CONCAT long ${long_${component}})
  set(CPACK_COMPONENT_${upper}_DESCRIPTION "${summary_${component}}\n${long}")
  set(CPACK_DEBIAN_${upper}_PACKAGE_DEPENDS "${depends_${component}}")
  set(CPACK_DEBIAN_${upper}_PACKAGE_RECOMMENDS "${recommends_${component}}")
  set(extra)
  foreach(file config templates conffiles postinst prerm postrm)
    if(EXISTS ${ZK_PACKAGE_SCRIPTS_DIR}/${component}/${file})
      list(APPEND extra ${ZK_PACKAGE_SCRIPTS_DIR}/${component}/${file})
    endif()
  endforeach()
  set(CPACK_DEBIAN_${upper}_PACKAGE_CONTROL_EXTRA "${extra}")
endforeach()
include(CPack)
