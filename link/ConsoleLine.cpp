#include "ConsoleLine.h"

#include "TrackingReceiver.h"

#include <cstdio>

void printStatusLine(const char *prefix, int status) {
    std::fputs(prefix, stdout);
    std::fputs(vkxNetStatusText(status), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}
