// Bytes from a controller: every reply frame found in them, one after the
// other, as the link reads a stream.
#include "fuzz_support.h"

#include "link/frames.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::init();
    QByteArray bytes = fuzz::bytesOf(data, size);
    for (;;) {
        int consumed = 0;
        const auto reply = ledlink::parse_reply(bytes, &consumed);
        if (!reply) break;
        if (consumed <= 0 || consumed > bytes.size()) std::abort();
        bytes.remove(0, consumed);
    }
    return 0;
}
