// MPEG-file fixtures from bytes: ID3v2 tags and their frames, ID3v1 and APE
// tags, and MPEG audio frames.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "support/Fixtures.h"

namespace sondeur::test {

// MPEG-1 Layer III, 128 kbit/s, 44100 Hz, joint stereo, original: a Xing or
// VBRI header of such a frame stands 36 bytes in.
inline const Bytes kMpeg1Layer3Header{0xFF, 0xFB, 0x90, 0x64};

// A frame of `length` bytes: the 32-bit header, then zeros.
Bytes MpegFrame(uint32_t header, size_t length);

// LAME's CRC-16 (polynomial 0x8005 reflected, from 0) bit by bit, as its
// encoder computes it: what the program's own ways are checked against.
uint16_t LameCrcBitByBit(const uint8_t* p, size_t n, uint16_t crc = 0);

// An Info frame of the header above whose LAME tag, its own CRC right,
// announces the music's length (from this frame's start) and CRC.
Bytes LameInfoFrame(uint32_t musicLength, uint16_t musicCrc);

// "ID3", the version, revision and flags, a synchsafe tag size (that of the
// frames unless given), the frames.
Bytes Id3v2Tag(uint8_t version, const Bytes& frames, uint32_t tagSize = 0);
// A frame of each version: identifier, size (24-bit, 32-bit, synchsafe), flags, body.
Bytes Frame2(std::string_view id, const Bytes& body);
Bytes Frame3(std::string_view id, const Bytes& body);
Bytes Frame4(std::string_view id, const Bytes& body);
// The body of an APIC frame in ISO-8859-1: MIME type, kind 3 (front cover), description.
Bytes ApicBody(const std::string& mime, const std::string& description, const std::vector<uint8_t>& picture);
// What follows a tag in the fixtures: padding, and 128 bytes that are no ID3v1 tag.
Bytes Id3v2File(const Bytes& tag, size_t padding = 16);

// A track with an ID3v2.3 tag holding this cover (image/jpeg) and, after a
// few MPEG frames, an ID3v1 tag with this title.
Bytes CoveredTrack(const std::vector<uint8_t>& jpeg, std::string_view title);

// The 128 bytes of an ID3v1 tag with only a title, a year and a genre.
Bytes Id3v1Tag(std::string_view title, std::string_view year = "2006", uint8_t genre = 17);

// An APE header or footer: they share a layout, and the top byte of the flags
// tells them apart (A0: a header, 80: a footer of a tag that has a header).
Bytes ApeBlock(uint32_t tagSize, uint32_t count, uint8_t flagsTop);

}  // namespace sondeur::test
