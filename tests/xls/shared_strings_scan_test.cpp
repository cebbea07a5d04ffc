// The walk of a workbook's shared strings, on records written by hand: which
// strings' characters run on across two record boundaries.
#include <gtest/gtest.h>

#include <functional>

#include "platform/xls/reader/shared_strings_scan.h"
#include "test_support.h"

using testsupport::hex;
using xls::shared_strings_scan;

namespace {

struct record {
    enum kind { sst, continuation, other } type;
    const char* body;
};

}  // namespace

// An SST body starts with the total and the unique count; a string is its
// character count, its flags (01 wide, 04 phonetic data, 08 runs), the run
// count and the phonetic size when flagged, the characters, then the runs
// (4 bytes each) and the phonetic data. A CONTINUE that carries on a
// string's characters starts with their width (00 or 01); one that carries
// on runs or phonetic data does not.
TEST(SharedStringsScan, FindsCharactersAcrossTwoRecordBoundaries) {
    const struct {
        const char* what;
        std::vector<record> records;
        bool long_string;
    } cases[] = {
        {"across one boundary",
         {{record::sst, "01000000 01000000  0600 01 4e00 4e00"}, {record::continuation, "01 4e00 4e00 4e00 4e00"}},
         false},
        {"across two",
         {{record::sst, "01000000 01000000  0600 01 4e00 4e00"},
          {record::continuation, "01 4e00 4e00"},
          {record::continuation, "01 4e00 4e00"}},
         true},
        {"in 8 bits in between",
         {{record::sst, "01000000 01000000  0600 01 4e00"},
          {record::continuation, "00 41 41"},
          {record::continuation, "01 4e00 4e00 4e00"}},
         true},
        {"two strings, each across one",
         {{record::sst, "02000000 02000000  0300 00 41 41"},
          {record::continuation, "00 41  0300 00 42"},
          {record::continuation, "00 42 42"}},
         false},
        {"the next string after runs carried on without a width byte",
         {{record::sst, "02000000 02000000  0200 09 0200 4e00 4e00 00000100"},
          {record::continuation, "02000300  0400 00 41"},
          {record::continuation, "00 41"},
          {record::continuation, "00 41 41"}},
         true},
        {"the next string after phonetic data carried on",
         {{record::sst, "02000000 02000000  0100 04 06000000 41 aabbcc"},
          {record::continuation, "ddeeff  0300 00 42"},
          {record::continuation, "00 42 42"}},
         false},
        {"continuations after another record",
         {{record::sst, "01000000 01000000  0600 01 4e00 4e00"},
          {record::other, "0000"},
          {record::continuation, "01 4e00 4e00"},
          {record::continuation, "01 4e00 4e00"}},
         false},
        {"a header cut by the record's end ends the walk",
         {{record::sst, "02000000 02000000  0100 00 41  0600"},
          {record::continuation, "01 4e00 4e00"},
          {record::continuation, "01 4e00 4e00"}},
         false},
        {"a string exactly filling its record",
         {{record::sst, "02000000 02000000  0200 01 4e00 4e00"},
          {record::continuation, "0600 01 4e00 4e00"},
          {record::continuation, "01 4e00 4e00"},
          {record::continuation, "01 4e00 4e00"}},
         true},
    };
    for (const auto& c : cases) {
        shared_strings_scan scan;
        for (const record& r : c.records) {
            const QByteArray body = hex(r.body);
            if (r.type == record::sst)
                scan.sst(body);
            else if (r.type == record::continuation)
                scan.continuation(body);
            else
                scan.other();
        }
        EXPECT_EQ(scan.long_string(), c.long_string) << c.what;
    }
}
