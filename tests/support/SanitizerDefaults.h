#pragma once
// Sanitizer defaults compiled into each test program, so that test discovery
// and the helper programs the tests start, which run outside ctest's
// environment, see them too. Qt and the desktop libraries keep
// process-lifetime allocations that LeakSanitizer would report.
//
// Include this header in exactly one source file of each program (the one
// holding main): it defines the functions the sanitizer runtimes look up.

extern "C" const char* __asan_default_options() { return "abort_on_error=1"; }
extern "C" const char* __ubsan_default_options() { return "print_stacktrace=1:halt_on_error=1"; }
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libQt5Core\nleak:libQt5Gui\nleak:libQt5Widgets\nleak:libQt5Qml\nleak:libQt5Quick\n"
           "leak:libQt5Network\nleak:libQt5DBus\nleak:libqoffscreen\nleak:libqxcb\n"
           "leak:libfontconfig\nleak:libglib\nleak:libdbus\nleak:libgobject\n";
}
