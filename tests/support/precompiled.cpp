// The source of the targets that only make the tests' precompiled headers (tests/CMakeLists.txt).
