#pragma once

#include <cstdio>
#include <cstdlib>

namespace gsmalarm::fuzz {

// A broken promise is a crash, so that libFuzzer keeps the input and the corpus replay fails.
inline void require(bool condition, const char *promise)
{
    if (!condition) {
        std::fprintf(stderr, "broken: %s\n", promise);
        std::abort();
    }
}

} // namespace gsmalarm::fuzz
