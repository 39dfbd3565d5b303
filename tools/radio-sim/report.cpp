/*
 * Formats report lines and ranks exit statuses.
 */
#include "report.h"

#include <cstdarg>
#include <cstdio>

namespace radio_sim {

void say(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
    std::putchar('\n');
    std::fflush(stdout);
}

int worse(int a, int b) {
    const auto rank = [](int status) {
        // Adding 1 leaves rank 1 free for not_judged, so rejected (1) ranks 2 and beats it.
        return status == ok ? 0 : status == not_judged ? 1 : status + 1;
    };
    return rank(a) >= rank(b) ? a : b;
}

} // namespace radio_sim
