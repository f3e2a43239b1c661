// The brolkhaven executable.
#include <cstdio>

int main()
{
    std::puts("brolkhaven: the engine core is built; the game itself is not assembled yet.");
    return 0;
}
