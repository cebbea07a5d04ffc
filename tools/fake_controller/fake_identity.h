#pragma once
// What a fake controller says about itself: its identity record as a serial
// reply frame or as a discovery datagram, and the description of its
// installed program. Built field by field at fixed offsets, so that tests can
// cut, pad, break or split the bytes to show how the program copes.
//
// Record offsets count from the 0x55 of the frame; numbers are big-endian;
// texts are bytes copied as given (cut to their field) and padded with zeros.
#include <QByteArray>
#include <cstdint>

namespace fake {

struct identity_fields {
    std::uint8_t type_id = 161;
    char version[4] = {'1', '2', '3', '4'};  // offsets 3, 7, 8, 9
    std::uint32_t serial[3] = {0x1, 0xABCD, 0x12345678};
    QByteArray name = "fake controller";  // 64 bytes at 38
    std::uint16_t width = 128;
    std::uint16_t height = 32;
    std::uint8_t colour = 1;  // 1 two, 2 three colours, other one colour
    std::uint8_t oe = 0;
    std::uint8_t da = 1;
    QByteArray scan_type = "fake P10";  // 64 bytes at 134
    int data_length = 192;              // of the serial reply frame
};

// 55 AA 90 v0 nHi nLo, data_length data bytes (the record from offset 6 on,
// zero-padded or cut), then the XOR of the data bytes.
QByteArray identity_frame(const identity_fields& f);
// The record alone, cut or zero-padded to size bytes.
QByteArray identity_datagram(const identity_fields& f, int size = 198);

// The answer to the program read-back: 55 AA 90 05 00 80, 128 data bytes
// with the type name at 21 (11 bytes), the version at 32 (16) and the date
// at 48 (32), then the XOR of the data bytes.
QByteArray program_info_frame(const QByteArray& type, const QByteArray& version, const QByteArray& date);

}  // namespace fake
