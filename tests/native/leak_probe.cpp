// Loses one block in the way its argument names, then exits normally, so the leak checker
// of a sanitised build reports it unless a suppression covers it.
#include <glib.h>

#include <cstdlib>
#include <cstring>

extern "C" int kelmorLeakProbeLinked();

namespace {
void *volatile g_sink = nullptr;

__attribute__((noinline)) void loseMalloc()
{
    g_sink = std::malloc(48);
    std::memset(g_sink, 1, 48);
    g_sink = nullptr;
}

__attribute__((noinline)) void loseGlibBlock()
{
    g_sink = g_malloc(48);
    std::memset(g_sink, 1, 48);
    g_sink = nullptr;
}
} // namespace

int main(int argc, char **argv)
{
    const char *mode = argc > 1 ? argv[1] : "";
    if (std::strcmp(mode, "malloc") == 0)
        loseMalloc();
    else if (std::strcmp(mode, "glib") == 0)
        loseGlibBlock();
    // "load": the library's constructor has already lost its block.
    return kelmorLeakProbeLinked() == 1 ? 0 : 1;
}
