# The door toolkit installed as a library for other doors: its static
# libraries (one per part of the toolkit, and the platform layer they stand
# on), every header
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

# The toolkit's parts, bottom up, each a static library of its own; the
# target a door links (Dinoro::toolkit) brings them all.
set(toolkit_libraries dinoro_platform)
foreach(part ${DINORO_TOOLKIT_PARTS})
  list(APPEND toolkit_libraries dinoro_toolkit_${part})
  set_target_properties(dinoro_toolkit_${part} PROPERTIES EXPORT_NAME toolkit_${part})
endforeach()
set_target_properties(dinoro_platform PROPERTIES EXPORT_NAME platform)
set_target_properties(dinoro_toolkit PROPERTIES EXPORT_NAME toolkit)
foreach(library ${toolkit_libraries})
  target_include_directories(${library} PUBLIC $<INSTALL_INTERFACE:${toolkit_include_dir}>)
endforeach()

install(TARGETS ${toolkit_libraries} dinoro_toolkit EXPORT DinoroToolkitTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT toolkit)
# The pkg-config file's libraries, top part first, as a static link wants them.
set(toolkit_pkgconfig_libs "")
foreach(library ${toolkit_libraries})
  set(toolkit_pkgconfig_libs "-l${library} ${toolkit_pkgconfig_libs}")
endforeach()
string(STRIP "${toolkit_pkgconfig_libs}" toolkit_pkgconfig_libs)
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
