/*
 * Converts the headers of a catalogue file between their bytes and plain structs, and works out
 * how full a leaf node may get. Each Decode is mirrored by an Encode using the same offsets, so a
 * change to one needs the same change in the other. Nothing here checks marks, versions or
 * lengths; the caller must pass a buffer that holds the whole header.
 */
#include "format.h"

#include "codec.h"

namespace tabrixdb::format {

using namespace codec;

FileHeader FileHeader::Decode(const std::uint8_t* b) {
    FileHeader h;
    // Keeps all 128 bytes, so gaps such as 4-7 and 98-127 survive a decode and encode.
    for (std::uint32_t i = 0; i < kHeaderSize; ++i) h.raw[i] = b[i];
    h.physicalEnd = GetU32(b + 0);
    h.logicalEnd = GetU32(b + 8);
    h.resourceAnchor = GetU32(b + 12);
    h.counter = GetU32(b + 16);
    h.serial = GetU32(b + 20);
    h.numEntries = GetU32(b + 24);
    h.root = GetU32(b + 28);
    h.version = GetU16(b + 40);
    h.nodeSize = GetU16(b + 42);
    h.fixedLength = GetU16(b + 44);
    h.extensionSize = GetU16(b + 46);
    h.fileMode = GetU16(b + 48);
    h.permanentMode = GetU16(b + 50);
    h.leafCapacity = GetU16(b + 52);
    h.usable = GetU16(b + 54);
    h.updateFlag = b[56];
    h.keyType = b[57];
    h.duplicates = b[58];
    h.byte59 = b[59];
    h.padByte = b[60];
    h.format61 = b[61];
    h.format62 = b[62];
    h.fileType = GetU16(b + 64);
    h.keyLength = GetU16(b + 66);
    h.extraMembers = GetU16(b + 68);
    h.memberNumber = GetU16(b + 70);
    h.memberId = GetU32(b + 76);
    h.headerPos = GetU32(b + 80);
    h.directoryPos = GetU32(b + 84);
    h.role = GetU16(b + 92);
    h.nodeQuarter = GetU16(b + 94);
    h.byte96 = GetU16(b + 96);
    return h;
}

void FileHeader::Encode(std::uint8_t* b) const {
    // Must come first: raw still holds the old bytes of the decoded fields, which would otherwise
    // overwrite changed values.
    for (std::uint32_t i = 0; i < kHeaderSize; ++i) b[i] = raw[i];
    PutU32(b + 0, physicalEnd);
    PutU32(b + 8, logicalEnd);
    PutU32(b + 12, resourceAnchor);
    PutU32(b + 16, counter);
    PutU32(b + 20, serial);
    PutU32(b + 24, numEntries);
    PutU32(b + 28, root);
    PutU16(b + 40, version);
    PutU16(b + 42, nodeSize);
    PutU16(b + 44, fixedLength);
    PutU16(b + 46, extensionSize);
    PutU16(b + 48, fileMode);
    PutU16(b + 50, permanentMode);
    PutU16(b + 52, leafCapacity);
    PutU16(b + 54, usable);
    b[56] = updateFlag;
    b[57] = keyType;
    b[58] = duplicates;
    b[59] = byte59;
    b[60] = padByte;
    b[61] = format61;
    b[62] = format62;
    PutU16(b + 64, fileType);
    PutU16(b + 66, keyLength);
    PutU16(b + 68, extraMembers);
    PutU16(b + 70, memberNumber);
    PutU32(b + 76, memberId);
    PutU32(b + 80, headerPos);
    PutU32(b + 84, directoryPos);
    PutU16(b + 92, role);
    PutU16(b + 94, nodeQuarter);
    PutU16(b + 96, byte96);
}

// The 32-bit fields start at 2, 6, 10 and 14, so copying the struct whole would not match the
// layout. The five fields fill all 18 bytes, so no raw copy is needed.
RecordHeader RecordHeader::Decode(const std::uint8_t* b) {
    RecordHeader h;
    h.mark = GetU16(b);
    h.total = GetU32(b + 2);
    h.dataLength = GetU32(b + 6);
    h.memberId = GetU32(b + 10);
    h.link = GetU32(b + 14);
    return h;
}

void RecordHeader::Encode(std::uint8_t* b) const {
    PutU16(b, mark);
    PutU32(b + 2, total);
    PutU32(b + 6, dataLength);
    PutU32(b + 10, memberId);
    PutU32(b + 14, link);
}

// The first 14 bytes are laid out as in RecordHeader, whose link falls where next is here.
ResourceHeader ResourceHeader::Decode(const std::uint8_t* b) {
    ResourceHeader h;
    h.mark = GetU16(b);
    h.total = GetU32(b + 2);
    h.length = GetU32(b + 6);
    h.memberId = GetU32(b + 10);
    h.next = GetU32(b + 14);
    h.prev = GetU32(b + 18);
    return h;
}

void ResourceHeader::Encode(std::uint8_t* b) const {
    PutU16(b, mark);
    PutU32(b + 2, total);
    PutU32(b + 6, length);
    PutU32(b + 10, memberId);
    PutU32(b + 14, next);
    PutU32(b + 18, prev);
}

int EntryLength(int keyLength, int keyType) {
    int d = keyLength;
    if (keyType & 4)
        ++d;
    if (keyType & 8)
        ++d;
    return d;
}

std::uint16_t LeafCapacity(int nodeSize, int keyLength, int keyType, bool duplicates) {
    const int usable = nodeSize - static_cast<int>(kNodeHeaderSize);
    const int d = EntryLength(keyLength, keyType);
    // Counts the 4-byte pointer even with duplicates, since inner nodes still carry it. With d =
    // 12, 47 usable bytes give 2 entries and are refused; 48 give 3.
    if (usable <= 0 || usable / (d + 4) < 3)
        return 0;
    // These leaves have no pointers, and one entry's room is held back: 988 usable bytes and d =
    // 12 give 12 * (82 - 1) = 972.
    if (duplicates)
        return static_cast<std::uint16_t>(d * (usable / d - 1));
    // Whole entries with pointers, less one entry without its pointer: the same node gives 16 * 61
    // - 12 = 964.
    return static_cast<std::uint16_t>((d + 4) * (usable / (d + 4)) - d);
}

}  // namespace tabrixdb::format
