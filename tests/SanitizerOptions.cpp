// The sanitizers' defaults for every test program. The GL drivers keep thread-local storage in
// libraries they load at run time; the leak checker's tracking of that storage guesses each block's
// size from a heap header its own allocator never wrote, and depending on the heap's layout it then
// scans a wild range and crashes at exit. Leaving the interception off keeps the blocks reachable
// through the threads' own tables, which the checker scans anyway.
extern "C" const char* __asan_default_options()
{
    return "intercept_tls_get_addr=0";
}
