// Bytes from a controller or the relay server: every reply frame found in
// them, one after the other, as the link reads a stream; and the bytes as a
// relay login reply.
#include "fuzz_support.h"

#include "link/frames.h"
#include "link/relay_login.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::init();
    QByteArray bytes = fuzz::bytesOf(data, size);
    if (bytes.size() >= login_reply_size) parse_login_reply(bytes.left(login_reply_size));
    parse_login_reply(bytes);
    for (;;) {
        int consumed = 0;
        const auto reply = ledlink::parse_reply(bytes, &consumed);
        if (!reply) break;
        if (consumed <= 0 || consumed > bytes.size()) std::abort();
        bytes.remove(0, consumed);
    }
    return 0;
}
