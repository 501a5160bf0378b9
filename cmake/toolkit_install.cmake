# The door toolkit installed as a library for other doors: its static
# libraries (the toolkit and the platform layer it stands on), every header
# under include/dinoro/ with the paths the sources include them by
# ("toolkit/door_toolkit.hpp"), a CMake package (find_package(DinoroToolkit)
# gives the imported target Dinoro::toolkit) and a pkg-config file
# (dinoro-toolkit). All of it is the install component "toolkit".
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)
# The libraries, the CMake package and the pkg-config file go to the
# system's multiarch folder (lib/x86_64-linux-gnu on Debian's amd64) under
# every prefix, not only under /usr where GNUInstallDirs picks it: the
# Debian package, installed from the same rules, then has them where a
# cross-compiler's pkg-config looks, and /usr/local's is on the default
# search paths too. A libdir of one's own (-DCMAKE_INSTALL_LIBDIR) stays.
if(CMAKE_LIBRARY_ARCHITECTURE AND CMAKE_INSTALL_LIBDIR STREQUAL "lib")
  set(CMAKE_INSTALL_LIBDIR lib/${CMAKE_LIBRARY_ARCHITECTURE})
endif()

set(toolkit_include_dir ${CMAKE_INSTALL_INCLUDEDIR}/dinoro)
set(toolkit_package_dir ${CMAKE_INSTALL_LIBDIR}/cmake/DinoroToolkit)

set_target_properties(dinoro_platform PROPERTIES EXPORT_NAME platform)
set_target_properties(dinoro_toolkit PROPERTIES EXPORT_NAME toolkit)
foreach(library dinoro_platform dinoro_toolkit)
  target_include_directories(${library} PUBLIC $<INSTALL_INTERFACE:${toolkit_include_dir}>)
endforeach()

install(TARGETS dinoro_platform dinoro_toolkit EXPORT DinoroToolkitTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT toolkit)
foreach(folder platform toolkit)
  install(DIRECTORY ${CMAKE_SOURCE_DIR}/${folder}/ DESTINATION ${toolkit_include_dir}/${folder} COMPONENT toolkit
          FILES_MATCHING PATTERN "*.hpp")
endforeach()

install(EXPORT DinoroToolkitTargets NAMESPACE Dinoro:: DESTINATION ${toolkit_package_dir} COMPONENT toolkit)
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/DinoroToolkitConfig.cmake.in
                              ${CMAKE_BINARY_DIR}/DinoroToolkitConfig.cmake INSTALL_DESTINATION ${toolkit_package_dir})
write_basic_package_version_file(${CMAKE_BINARY_DIR}/DinoroToolkitConfigVersion.cmake
                                 COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/DinoroToolkitConfig.cmake ${CMAKE_BINARY_DIR}/DinoroToolkitConfigVersion.cmake
        DESTINATION ${toolkit_package_dir} COMPONENT toolkit)

# The prefix is found from the .pc file's own place, so the file stays true
# for an install to another prefix (cmake --install --prefix).
file(RELATIVE_PATH pkgconfig_to_prefix /${CMAKE_INSTALL_LIBDIR}/pkgconfig /)
configure_file(${CMAKE_CURRENT_LIST_DIR}/dinoro-toolkit.pc.in ${CMAKE_BINARY_DIR}/dinoro-toolkit.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/dinoro-toolkit.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT toolkit)
