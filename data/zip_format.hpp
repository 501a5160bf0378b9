// The zip format's records as both the packet reader and the packer's
// writer know them: each record's signature ("PK" and two bytes) and fixed
// size, the flag bits and the methods the door's archives use. Fields are
// read and written little-endian at their offsets in the records.
#pragma once

#include <cstddef>
#include <cstdint>

namespace data::zip {

constexpr uint32_t kLocalSignature = 0x04034b50;
constexpr uint32_t kDirectorySignature = 0x02014b50;
constexpr uint32_t kEndSignature = 0x06054b50;
constexpr uint32_t kZip64LocatorSignature = 0x07064b50;

constexpr size_t kLocalHeaderSize = 30;
constexpr size_t kDirectoryEntrySize = 46;
constexpr size_t kEndRecordSize = 22;
constexpr size_t kZip64LocatorSize = 20;
constexpr size_t kLongestComment = 65535;

// A size of all ones sends a reader to the ZIP64 extra field.
constexpr uint32_t kZip64Marker = 0xFFFFFFFF;

// Flag bits: 0 encrypted, 6 strongly encrypted, 3 sizes in a data
// descriptor after the data (the local header's sizes are then zero).
constexpr uint16_t kEncryptedFlags = 0x41;
constexpr uint16_t kDescriptorFlag = 0x08;

constexpr uint16_t kStored = 0;
constexpr uint16_t kDeflated = 8;

}  // namespace data::zip
