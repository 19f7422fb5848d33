#pragma once

#include <cstddef>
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

// Checks that write and sync files are slow: the fuzzer runs them for one input in eight, chosen by
// the input's bytes so that a finding replays; the corpus replay runs them for every input.
inline bool replayingCorpus = false;

inline bool slowCheckDue(std::size_t inputHash)
{
    return replayingCorpus || inputHash % 8 == 0;
}

} // namespace gsmalarm::fuzz
