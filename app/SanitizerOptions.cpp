// The sanitizers' defaults for the sanitized builds of the game and of every test program.
//
// The GL drivers keep thread-local storage in libraries they load at run time; the leak checker's
// tracking of that storage guesses each block's size from a heap header its own allocator never
// wrote, and depending on the heap's layout it then scans a wild range and crashes at exit. Leaving
// the interception off keeps the blocks reachable through the threads' own tables, which the
// checker scans anyway.
extern "C" const char* __asan_default_options()
{
    return "intercept_tls_get_addr=0";
}

// The window layer's desktop-bus connection keeps one block of the bus library's own to the end
// of the process, so a windowed run would end with a leak report that is not the game's. The
// software GL driver likewise keeps blocks of its own between draws, which the fuzz targets' leak
// checks after each input would report.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libdbus-1.so\nleak:swrast_dri.so\n";
}

extern "C" const char* __lsan_default_options()
{
    return "print_suppressions=0";
}
