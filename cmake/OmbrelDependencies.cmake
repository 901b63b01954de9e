# The subsystems in order, lowest first (a library links only those before
# it), and the packages they build on. Shared by the main build and the
# separate fuzz build (fuzz/CMakeLists.txt).
set(OMBREL_ALL_SUBSYSTEMS colour framework charts engine app jobs views frontend)

find_package(Threads REQUIRED)
find_package(Qt5 5.15 REQUIRED COMPONENTS Core Gui Widgets Xml Network Qml Quick Concurrent Test DBus)
find_package(PkgConfig REQUIRED)
pkg_check_modules(LCMS2 REQUIRED IMPORTED_TARGET lcms2)
find_package(TIFF REQUIRED)
find_package(JPEG REQUIRED)
find_package(PNG REQUIRED)
find_package(ZLIB REQUIRED)
