// A library whose load-time constructor loses a block when asked to: a leak made while the
// dynamic loader initialises a library, as the project's own libraries' static objects are.
#include <cstdlib>
#include <cstring>

namespace {
void *volatile g_sink = nullptr;

__attribute__((constructor)) void loseBlockAtLoad()
{
    if (std::getenv("KELMOR_LEAK_PROBE_AT_LOAD") == nullptr)
        return;
    g_sink = std::malloc(48);
    std::memset(g_sink, 1, 48);
    g_sink = nullptr;
}
} // namespace

extern "C" int kelmorLeakProbeLinked()
{
    return 1;
}
