// gsmalarm-bench-launch RESULT STDOUT STDERR PROGRAM [ARGUMENT...]
// Runs PROGRAM and writes "EXIT WALL_NS PEAK_KB" to RESULT. A child's peak memory as wait4 reports
// it starts from the memory of the process that forked it, so the benchmark, itself large, forks
// through this small program. "-" for STDOUT or STDERR keeps ours. The child finds the moment it
// was started in GSMALARM_BENCH_SPAWNED_NS (steady clock, nanoseconds).
#include <chrono>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

long long steadyNanoseconds()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

bool redirect(const char *path, int target, int flags)
{
    if (std::strcmp(path, "-") == 0)
        return true;
    const int fd = ::open(path, flags, 0644);
    if (fd < 0)
        return false;
    ::dup2(fd, target);
    ::close(fd);
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 5) {
        std::fputs("usage: gsmalarm-bench-launch RESULT STDOUT STDERR PROGRAM [ARGUMENT...]\n", stderr);
        return 2;
    }
    const long long start = steadyNanoseconds();
    ::setenv("GSMALARM_BENCH_SPAWNED_NS", std::to_string(start).c_str(), 1);
    const pid_t pid = ::fork();
    if (pid < 0)
        return 1;
    if (pid == 0) {
        if (!redirect(argv[2], STDOUT_FILENO, O_WRONLY | O_CREAT | O_TRUNC)
            || !redirect(argv[3], STDERR_FILENO, O_WRONLY | O_CREAT | O_APPEND))
            ::_exit(127);
        ::execv(argv[4], argv + 4);
        ::_exit(127);
    }
    int status = 0;
    rusage usage {};
    while (::wait4(pid, &status, 0, &usage) < 0) {
        if (errno != EINTR)
            return 1;
    }
    const long long wall = steadyNanoseconds() - start;
    std::FILE *result = std::fopen(argv[1], "w");
    if (!result)
        return 1;
    std::fprintf(result, "%d %lld %ld\n", WIFEXITED(status) ? WEXITSTATUS(status) : -1, wall, usage.ru_maxrss);
    std::fclose(result);
    return 0;
}
